// What the fuzz targets of the five data science operations share: a small
// interactive room of each built version with one commit, compiled once, so
// that a target can hold one side of a verification fixed while the fuzzer
// varies the other.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data_science/dispatch.h"
#include "data_science/documents.h"
#include "error.h"

namespace tamric::data_science::fuzz {

// The "interactive" payload; the version key is put around it. The commit
// pins the initial configuration: SHA-256 of the room id bytes 00 11 22 33.
inline constexpr std::string_view kInteractiveRoom = R"json({"interactive":{
"initialConfiguration":{"id":"r","title":"t","description":"d",
 "participants":[{"user":"o@x","permissions":[{"dataOwner":{"nodeId":"a"}}]},
                 {"user":"q@x","permissions":[{"analyst":{"nodeId":"s"}},{"manager":{}}]}],
 "nodes":[{"id":"a","name":"A","kind":{"leaf":{"isRequired":true,"kind":{"raw":{}}}}},
          {"id":"s","name":"S","kind":{"computation":{"kind":{"sql":{"specificationId":"sql",
           "statement":"SELECT 1","privacyFilter":null,"dependencies":[{"tableName":"a","nodeId":"a"}]}}}}}],
 "enableDevelopment":true,"enclaveRootCertificatePem":"pem",
 "enclaveSpecifications":[{"id":"sql","attestationProtoBase64":"AA==","workerProtocol":3}],
 "dcrSecretIdBase64":"c2VjcmV0","enableServersideWasmValidation":false,"enableTestDatasets":false,
 "enablePostWorker":false,"enableSqliteWorker":false,"enableSafePythonWorkerStacktrace":false EXTRA},
"commits":[],"enableAutomergeFeature":true}})json";

// Adds a SQL node "c" over "a" for "q@x".
inline constexpr std::string_view kCommit = R"json({"id":"c1","name":"n","enclaveDataRoomId":"00112233",
"historyPin":"aafa373bf008a855815ecb37d8bd52f6a8157cb5833c58edde6d530dbcf3f25d",
"kind":{"addComputation":{"node":{"id":"c","name":"C","kind":{"computation":{"kind":{"sql":{
"specificationId":"sql","statement":"SELECT 2","privacyFilter":null,
"dependencies":[{"tableName":"a","nodeId":"a"}]}}}}},"analysts":["q@x"],"enclaveSpecifications":[]}}})json";

// One compiled room with one compiled commit.
struct Fixture {
  // The exact text the room was read from, with the payload under its version key.
  std::string room_json;
  // Its commit_context is the state before the commit, while commit.commit_context is the state
  // after it; the commit compile target runs against both.
  DataScienceDataRoomCompileResult room;  // compiled without the commit
  std::string commit_json;
  DataScienceCommitCompileResult commit;  // compiled against room.commit_context
};

// Builds one fixture in order: the room is read and compiled first, because the commit needs the
// context that compilation returns. The texts are fixed, so a failure at any step does not depend
// on the fuzzer's input and panics with the step that failed.
inline Fixture make_fixture(std::string_view tag, std::string_view extra) {
  std::string payload(kInteractiveRoom);
  // The placeholder, five characters long, directly follows the last configuration member with no
  // comma. So extra must be empty or start with a comma, as in ,"enableAirlock":true, to keep the
  // JSON well formed. The placeholder must stay in the payload: without it find gives npos and
  // replace throws.
  payload.replace(payload.find("EXTRA"), 5, extra);
  Fixture out;
  // With the tag v4 this gives {"v4":{"interactive":{...}}}.
  out.room_json = "{\"" + std::string(tag) + "\":" + payload + "}";
  // The commit goes under the same key as the room, since a commit compiles only against a context
  // of its own version.
  out.commit_json = "{\"" + std::string(tag) + "\":" + std::string(kCommit) + "}";
  auto room = DataScienceDataRoom::from_json(out.room_json);
  if (!room.has_value()) panic("fuzz fixture room does not read: " + room.error().display());
  auto compiled = compile_data_science_data_room(std::move(*room));
  if (!compiled.has_value()) panic("fuzz fixture room does not compile: " + compiled.error().message);
  out.room = std::move(*compiled);
  auto commit = DataScienceCommit::from_json(out.commit_json);
  if (!commit.has_value()) panic("fuzz fixture commit does not read: " + commit.error().display());
  // The context is copied so that out.room keeps the one from before the commit. Commit
  // verification needs that earlier context, and out.room was filled above for this reason.
  auto compiled_commit = compile_data_science_commit(std::move(*commit), out.room.commit_context.copy());
  if (!compiled_commit.has_value()) {
    panic("fuzz fixture commit does not compile: " + compiled_commit.error().message);
  }
  out.commit = std::move(*compiled_commit);
  return out;
}

// The fixtures of the versions this build compiles.
inline const std::vector<Fixture>& fixtures() {
  // Built on the first call and kept for the life of the process, so the cost of compiling is paid
  // once and not for each input. The list is const, so one input cannot change what the next one
  // sees.
  static const std::vector<Fixture> all = [] {
    std::vector<Fixture> out;
    // The version 4 text carries none of the optional flags, so the placeholder is replaced by
    // nothing.
    out.push_back(make_fixture("v4", ""));
    out.push_back(make_fixture("v5", ",\"enableAllowEmptyFilesInValidation\":true"));
    out.push_back(make_fixture("v6", ",\"enableAllowEmptyFilesInValidation\":true,\"enableAirlock\":false"));
    out.push_back(make_fixture("v7", ",\"enableAllowEmptyFilesInValidation\":false,\"enableAirlock\":true"));
    // From here some texts also set the Spark flag: v8, v9, v11, v12, v15 and v16 do, while v10,
    // v13 and v14 leave it out. A text its version's reader or compiler refuses would panic in
    // make_fixture, so a new entry needs members that version accepts.
    out.push_back(make_fixture("v8", ",\"enableAllowEmptyFilesInValidation\":false,\"enableAirlock\":true,"
                                     "\"enableForceSparkValidation\":true"));
    out.push_back(make_fixture("v9", ",\"enableAllowEmptyFilesInValidation\":false,\"enableAirlock\":true,"
                                     "\"enableForceSparkValidation\":true"));
    out.push_back(make_fixture("v10", ",\"enableAllowEmptyFilesInValidation\":true,\"enableAirlock\":false"));
    out.push_back(make_fixture("v11", ",\"enableAllowEmptyFilesInValidation\":false,\"enableAirlock\":false,"
                                      "\"enableForceSparkValidation\":false"));
    out.push_back(make_fixture("v12", ",\"enableAllowEmptyFilesInValidation\":true,\"enableAirlock\":true,"
                                      "\"enableForceSparkValidation\":true"));
    out.push_back(make_fixture("v13", ",\"enableAllowEmptyFilesInValidation\":false,\"enableAirlock\":true"));
    out.push_back(make_fixture("v14", ",\"enableAllowEmptyFilesInValidation\":true,\"enableAirlock\":false"));
    out.push_back(make_fixture("v15", ",\"enableAllowEmptyFilesInValidation\":false,\"enableAirlock\":false,"
                                      "\"enableForceSparkValidation\":true"));
    out.push_back(make_fixture("v16", ",\"enableAllowEmptyFilesInValidation\":false,\"enableAirlock\":true,"
                                      "\"enableForceSparkValidation\":false"));
    return out;
  }();
  // The reference stays valid between inputs, so targets may loop over it without copying.
  return all;
}

}  // namespace tamric::data_science::fuzz
