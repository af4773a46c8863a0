// High-level rooms and commits of versions 4 to 7 for the compiler tests,
// written as the JSON users send.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/hex.h"
#include "codec/sha256.h"
#include "json/json.h"
#include "support/versioned_document.h"

namespace tamric::data_science::testing {

// base64 of the single byte 0: an empty attestation specification.
inline std::string spec(const std::string& id, int protocol) {
  // The id is pasted in unescaped, as in the other builders here, so arguments must already be
  // valid inside a JSON string.
  return R"({"id":")" + id + R"(","attestationProtoBase64":"AA==","workerProtocol":)" + std::to_string(protocol) +
         "}";
}
// The four protocol numbers differ, so a test can tell from a compiled node's protocol version
// which specification it used: 4 means "sqlite", 3 means "sql".
inline const std::string kSpecs = "[" + spec("static", 1) + "," + spec("python", 2) + "," + spec("sql", 3) + "," +
                                   spec("sqlite", 4) + "]";

inline std::string raw_leaf(const std::string& id, const std::string& name) {
  return R"({"id":")" + id + R"(","name":")" + name + R"(","kind":{"leaf":{"isRequired":true,"kind":{"raw":{}}}}})";
}
// The static specification id is fixed, while the python one can be replaced, for example by an
// unknown id to make the compilation of the leaf fail.
inline std::string table_leaf(const std::string& id, const std::string& name, const std::string& python = "python") {
  return R"({"id":")" + id + R"(","name":")" + name +
         R"(","kind":{"leaf":{"isRequired":false,"kind":{"table":{"columns":[{"name":"c","dataFormat":)"
         R"({"isNullable":false,"dataType":"string"},"validation":{"formatType":"STRING","allowNull":false}}],)"
         R"("validationNode":{"staticContentSpecificationId":"static","pythonSpecificationId":")" +
         python + R"(","validation":{}}}}}}})";
}
// Builds the dependency array in the order given, with repeats kept, since that order shows up in
// the compiled dependencies.
inline std::string mappings(const std::vector<std::pair<std::string, std::string>>& tables) {
  std::string out = "[";
  for (const auto& [table, node] : tables) {
    // The text starts as "[" with length 1, so a greater length means an entry is already there
    // and a comma is due. An empty list gives "[]".
    if (out.size() > 1) out += ",";
    out += R"({"tableName":")" + table + R"(","nodeId":")" + node + R"("})";
  }
  return out + "]";
}
// The privacy filter is raw JSON, either null or an object such as {"minimumRowsCount":0}, while
// the specification is a plain id that gets its quotes here.
inline std::string sql_node(const std::string& id, const std::string& name,
                            const std::vector<std::pair<std::string, std::string>>& tables,
                            const std::string& privacy_filter = "null", const std::string& specification = "sql") {
  return R"({"id":")" + id + R"(","name":")" + name + R"(","kind":{"computation":{"kind":{"sql":{"specificationId":")" +
         specification + R"(","statement":"SELECT 1","privacyFilter":)" + privacy_filter +
         R"(,"dependencies":)" + mappings(tables) + "}}}}}";
}
// The two log flags have different values on purpose of comparison: a compiler that swapped them
// would be caught by the container checks.
inline std::string sqlite_node(const std::string& id, const std::string& name,
                               const std::vector<std::pair<std::string, std::string>>& tables) {
  return R"({"id":")" + id + R"(","name":")" + name +
         R"(","kind":{"computation":{"kind":{"sqlite":{"staticContentSpecificationId":"static",)"
         R"("sqliteSpecificationId":"sqlite","statement":"SELECT * FROM a","dependencies":)" +
         mappings(tables) + R"(,"enableLogsOnError":true,"enableLogsOnSuccess":false}}}}})";
}
// The additional scripts and the dependencies are raw JSON arrays. Since extra lands directly
// after the last member, it must be empty or begin with a comma.
inline std::string scripting_node(const std::string& id, const std::string& name, const std::string& language,
                           const std::string& additional, const std::string& dependencies,
                           const std::string& extra = "", const std::string& scripting_spec = "python") {
  return R"({"id":")" + id + R"(","name":")" + name +
         R"(","kind":{"computation":{"kind":{"scripting":{"staticContentSpecificationId":"static",)"
         R"("scriptingSpecificationId":")" + scripting_spec + R"(","scriptingLanguage":")" + language +
         R"(","output":"/output","mainScript":{"name":"train.py","content":"print(1)\n"},"additionalScripts":)" +
         additional + R"(,"dependencies":)" + dependencies +
         R"(,"enableLogsOnError":true,"enableLogsOnSuccess":false)" + extra + "}}}}}";
}
// In a raw literal the \n stays two characters, which is the JSON escape; the newline appears when
// the document is read.
inline const std::string kFeatures = R"([{"name":"features.py","content":"X = 1\n"}])";

// Epsilon is inserted without quotes, so it must be the text of a JSON number. The two columns
// differ in masking, nullability, data type and mask type, which keeps their settings
// distinguishable.
inline std::string synthetic_node(const std::string& id, const std::string& name, const std::string& dependency,
                           const std::string& epsilon = "1.5", const std::string& synth = "synth") {
  return R"({"id":")" + id + R"(","name":")" + name +
         R"(","kind":{"computation":{"kind":{"syntheticData":{"staticContentSpecificationId":"static",)"
         R"("synthSpecificationId":")" + synth + R"(","columns":[)"
         R"({"index":0,"name":"email","shouldMaskColumn":true,)"
         R"("dataFormat":{"isNullable":false,"dataType":"string"},"maskType":"email"},)"
         R"({"index":1,"name":"age","shouldMaskColumn":false,)"
         R"("dataFormat":{"isNullable":true,"dataType":"integer"},"maskType":"iban"}],)"
         R"("dependency":")" + dependency + R"(","outputOriginalDataStatistics":false,"epsilon":)" + epsilon +
         R"(,"enableLogsOnError":false,"enableLogsOnSuccess":true}}}}})";
}

// The node name is fixed to "Sink". The parameter spec hides the function of the same name inside
// this body.
inline std::string s3_node(const std::string& id, const std::string& credentials, const std::string& upload,
                    const std::string& provider, const std::string& region, const std::string& spec = "s3") {
  return R"({"id":")" + id + R"(","name":"Sink","kind":{"computation":{"kind":{"s3Sink":{"specificationId":")" +
         spec + R"(","endpoint":"https://store","region":")" + region + R"(","credentialsDependencyId":")" +
         credentials + R"(","uploadDependencyId":")" + upload + R"(","s3Provider":")" + provider + R"("}}}}})";
}

inline const std::string kQuery = R"({"==":[{"var":"a.email"},{"var":"b.mail"}]})";
// Prepares JSON for use inside a JSON string: {"==": becomes {\"==\":. Just the quotes are
// escaped, so the input must hold no backslashes or control characters.
inline std::string escaped(const std::string& json) {
  std::string out;
  for (char c : json) {
    if (c == '"') out += '\\';
    out += c;
  }
  return out;
}
// The config is a string member that itself contains JSON, so it goes through escaped, whereas the
// dependencies are inserted as a raw array.
inline std::string match_node(const std::string& id, const std::string& name, const std::string& dependencies,
                       const std::string& config, const std::string& static_spec = "static",
                       const std::string& spec = "python") {
  return R"({"id":")" + id + R"(","name":")" + name +
         R"(","kind":{"computation":{"kind":{"match":{"staticContentSpecificationId":")" + static_spec +
         R"(","specificationId":")" + spec + R"(","output":"/output","dependencies":)" + dependencies +
         R"(,"config":")" + escaped(config) + R"(","enableLogsOnError":true,"enableLogsOnSuccess":true}}}}})";
}

// The permissions are a raw JSON array, so "[]" gives a participant with no permissions of its
// own.
inline std::string participant(const std::string& user, const std::string& permissions) {
  return R"({"user":")" + user + R"(","permissions":)" + permissions + "}";
}

// A configuration; `extra` is appended after the v4 members (v5's flag).
inline std::string configuration(const std::string& nodes, const std::string& participants,
                                 const std::string& extra = "", const std::string& specs = kSpecs,
                                 const std::string& dcr_secret = "null", bool development = false) {
  // Nodes, participants, specs and the secret are raw JSON, so a secret must bring its own quotes
  // and null stays unquoted. A non-empty extra must start with a comma. Tests search for the "PEM"
  // text and for the flags written as false, so a change to their spelling here breaks those
  // replacements.
  return R"({"id":"room","title":"Room","description":"A room","participants":)" + participants +
         R"(,"nodes":)" + nodes + R"(,"enableDevelopment":)" + (development ? "true" : "false") +
         R"(,"enclaveRootCertificatePem":"PEM","enclaveSpecifications":)" + specs +
         R"(,"dcrSecretIdBase64":)" + dcr_secret +
         R"(,"enableServersideWasmValidation":false,"enableTestDatasets":false,"enablePostWorker":false,)"
         R"("enableSqliteWorker":false,"enableSafePythonWorkerStacktrace":false)" +
         extra + "}";
}

inline std::string hex(std::string_view bytes) { return codec::hex_encode(bytes); }
// Takes the raw bytes of the room id, not their hex form, and gives the SHA-256 digest as 64 hex
// characters.
inline std::string initial_pin(std::string_view room_id_bytes) {
  const auto d = codec::sha256(room_id_bytes);
  return codec::hex_encode(std::string_view(reinterpret_cast<const char*>(d.data()), d.size()));
}

// The room id and the pin are expected in hex already, and the node, analysts and specs as raw
// JSON. The name follows from the id, so commit "c1" is called "commit c1".
inline std::string commit(const std::string& id, const std::string& room_id_hex, const std::string& pin_hex,
                          const std::string& node, const std::string& analysts, const std::string& specs = "[]") {
  return R"({"id":")" + id + R"(","name":"commit )" + id + R"(","enclaveDataRoomId":")" + room_id_hex +
         R"(","historyPin":")" + pin_hex + R"(","kind":{"addComputation":{"node":)" + node +
         R"(,"analysts":)" + analysts + R"(,"enclaveSpecifications":)" + specs + "}}}";
}

template <typename T>
T read(const std::string& text) {
  // A version's room or commit: through the versioned document's reader.
  auto r = [&] {
    // The branch is chosen at compile time, so the lambda's return type is that of the one reader
    // that suits T, and the other call need not compile for it.
    if constexpr (is_versioned_document_v<T>) {
      return read_version<T>(text);
    } else {
      return json::from_str<T>(text);
    }
  }();
  // A bad fixture is recorded as a test failure with its text, and a default T is returned so that
  // the caller can go on. A fatal ASSERT cannot be used in a function that returns a value.
  if (!r.has_value()) ADD_FAILURE() << r.error().display() << "\n" << text;
  return r.has_value() ? std::move(*r) : T{};
}

}  // namespace tamric::data_science::testing
