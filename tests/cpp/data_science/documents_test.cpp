/*
 * Checks how versioned commit and data room documents are read from JSON and written back. Small
 * JSON texts are nested into larger ones, wrapped under a version tag and handed as table rows to
 * check_cases, which compares either the written text or the error with its position. Commits go
 * through every entry of kVersionTags, while rooms use a few chosen tags. Direct calls to
 * from_json cover the version index and very deep nesting.
 */
#include <gtest/gtest.h>

#include <string>

#include "data_science/documents.h"
#include "json_cases.h"

namespace tamric::data_science {
namespace data_science_documents_test {
namespace {

using testing::check_cases;

// Member order and spacing must match what the writer gives, because rows expecting "=" compare
// the whole text byte for byte. This constant has to stand before kKind, which splices it in:
// constants in one file are initialised from top to bottom.
const std::string kNode = R"({"id":"n","name":"N","kind":{"leaf":{"isRequired":true,"kind":{"raw":{}}}}})";
const std::string kKind = R"({"addComputation":{"node":)" + kNode + R"(,"analysts":["a@x"],"enclaveSpecifications":[]}})";
const std::string kCommit =
    R"({"id":"c1","name":"first","enclaveDataRoomId":"0011","historyPin":"ab","kind":)" + kKind + "}";
// The same commit as a bare array, its values in the member order of kCommit. It is accepted on
// reading but written back in the object form.
const std::string kCommitArray = R"(["c1","first","0011","ab",)" + kKind + "]";

// A configuration of versions 9 to 16: the 17 members.
const std::string kConfig =
    R"({"id":"r","title":"T","description":"D","participants":[],"nodes":[],"enableDevelopment":false,)"
    R"("enclaveRootCertificatePem":"PEM","enclaveSpecifications":[],"dcrSecretIdBase64":null,)"
    R"("enableServersideWasmValidation":false,"enableTestDatasets":false,"enablePostWorker":false,)"
    R"("enableSqliteWorker":false,"enableSafePythonWorkerStacktrace":false,)"
    R"("enableAllowEmptyFilesInValidation":false,"enableAirlock":false,"enableForceSparkValidation":false})";

// The payload is inserted unescaped, so it must already be JSON: versioned("v4", "5") gives
// {"v4":5}.
std::string versioned(const std::string& tag, const std::string& payload) {
  return "{\"" + tag + "\":" + payload + "}";
}

TEST(DataScienceCommit, ReadsAndWritesEveryVersion) {
  for (std::size_t i = 0; i < kVersionCount; ++i) {
    const std::string tag(kVersionTags[i]);
    SCOPED_TRACE(tag);
    // Error texts name the struct of the version being read: the tag "v4" loses its "v" and gives
    // DataScienceCommitV4.
    const std::string name = "DataScienceCommitV" + tag.substr(1);
    // Cutting the last character of kCommitArray removes its closing bracket, so that a sixth
    // element or a stray comma can follow the five values. In the duplicate row the marker stands
    // between the repeated key and its colon, since the error is raised before the second value is
    // read.
    check_cases<DataScienceCommit>({
        {versioned(tag, kCommit), "="},
        {versioned(tag, kCommitArray), versioned(tag, kCommit)},
        // Unknown members are skipped and not written back; order is free.
        {"{ \"" + tag + "\" : {\"extra\":[1,{\"x\":null}],\"kind\":" + kKind +
             R"(,"historyPin":"ab","enclaveDataRoomId":"0011","name":"first","id":"c1"} } )",
         versioned(tag, kCommit)},
        {"{\"" + tag + R"(":{"id":"c1","name":"first","enclaveDataRoomId":"0011","kind":)" + kKind + "}^}",
         "!missing field `historyPin`"},
        {"{\"" + tag + R"(":{"historyPin":"a","historyPin"^:"b"}})", "!duplicate field `historyPin`"},
        {"{\"" + tag + R"(":["c1","first","0011"]^})", "!invalid length 3, expected struct " + name + " with 5 elements"},
        {"{\"" + tag + "\":" + kCommitArray.substr(0, kCommitArray.size() - 1) + ",1^]}", "!trailing characters"},
        {"{\"" + tag + "\":" + kCommitArray.substr(0, kCommitArray.size() - 1) + ",]^}", "!trailing comma"},
        {"{\"" + tag + "\":5^}", "!invalid type: integer `5`, expected struct " + name},
    });
    auto read = DataScienceCommit::from_json(versioned(tag, kCommit));
    ASSERT_TRUE(read.has_value());
    // The index is the position in kVersionTags, counted from zero, not the number inside the tag.
    EXPECT_EQ(read->version_index(), i);
    EXPECT_EQ(read->to_json(), versioned(tag, kCommit));
  }
}

// Written out by hand in the order the error message lists the tags, so a change to the accepted
// versions has to be repeated here.
const std::string kAllTags =
    "`v4`, `v5`, `v6`, `v7`, `v8`, `v9`, `v10`, `v11`, `v12`, `v13`, `v14`, `v15`, `v16`";

TEST(DataScienceDocuments, VersionKeys) {
  const std::string room = R"({"static":)" + kConfig + "}";
  // The unary plus turns each lambda into a plain function pointer. Two lambdas have different
  // types, and the braced list needs one common type to be deduced.
  for (auto check : {+[](const std::vector<testing::JsonCase>& c) { check_cases<DataScienceDataRoom>(c); },
                     +[](const std::vector<testing::JsonCase>& c) { check_cases<DataScienceCommit>(c); }}) {
    // Both document types must give identical tag errors. A bare string is still looked up: "v16"
    // fails for having no payload, "v3" for its name. Tags match exactly, so "V16" and "v04" are
    // unknown.
    check({
        {R"("v16"^)", "!invalid type: unit variant, expected newtype variant"},
        {R"("v3"^)", "!unknown variant `v3`, expected one of " + kAllTags},
        {R"({"V16"^:1})", "!unknown variant `V16`, expected one of " + kAllTags},
        {R"({"v3"^:1})", "!unknown variant `v3`, expected one of " + kAllTags},
        {R"({"v04"^:1})", "!unknown variant `v04`, expected one of " + kAllTags},
        {R"({"v17"^:1})", "!unknown variant `v17`, expected one of " + kAllTags},
        {R"({}^)", "!expected value"},
        {R"([^])", "!expected value"},
        {"5^", "!expected value"},
        {"^", "!EOF while parsing a value"},
        {R"({"v16" 1^})", "!expected `:`"},
    });
  }
  // A document holds one version. After its value a comma is already an error, reported just past
  // the comma and before the second key, even though "v15" is a valid tag.
  check_cases<DataScienceDataRoom>({
      {R"({"v16":)" + room + ",^\"v15\":" + room + "}", "!expected value"},
      {R"({"v16":)" + room + "^", "!EOF while parsing an object"},
      {R"({"v16":)" + room + "} x^", "!trailing characters"},
  });
}

TEST(DataScienceDataRoom, StaticAndInteractiveShapes) {
  const std::string& config = kConfig;
  const std::string interactive = R"({"initialConfiguration":)" + config +
                                  R"(,"commits":[],"enableAutomergeFeature":true})";
  // Inside the version, the room is again an object with a single key, so `interactive` after
  // `static` fails in the same way as a second version would. The three interactive members may
  // come in any order or as an array, but are written in one fixed order.
  check_cases<DataScienceDataRoom>({
      {versioned("v16", R"({"static":)" + config + "}"), "="},
      {"\t{ \"v16\" :\n { \"static\" : " + config + " } }\r\n", versioned("v16", R"({"static":)" + config + "}")},
      {versioned("v14", R"({"interactive":)" + interactive + "}"), "="},
      {versioned("v15", R"({"interactive":{"enableAutomergeFeature":false,"commits":[)" + kCommit +
                           R"(],"initialConfiguration":)" + kConfig + R"(}})"),
       versioned("v15", R"({"interactive":{"initialConfiguration":)" + kConfig + R"(,"commits":[)" + kCommit +
                           R"(],"enableAutomergeFeature":false}})")},
      {versioned("v14", "{\"interactive\":[" + kConfig + ",[],true]}"),
       versioned("v14", R"({"interactive":{"initialConfiguration":)" + kConfig + R"(,"commits":[],"enableAutomergeFeature":true}})")},
      {R"({"v16":{"interactive":{"initialConfiguration":)" + kConfig + R"(,"commits":[]}^}})",
       "!missing field `enableAutomergeFeature`"},
      {"{\"v15\":{\"interactive\":[" + kConfig + ",[]]^}}",
       "!invalid length 2, expected struct InteractiveDataScienceDataRoomV15 with 3 elements"},
      {R"({"v16":{"dynamic"^:{}}})", "!unknown variant `dynamic`, expected `static` or `interactive`"},
      {R"({"v16":"static"^})", "!invalid type: unit variant, expected newtype variant"},
      {R"({"v16":{"static":)" + kConfig + R"(,^"interactive":{}}})", "!expected value"},
      // A commit of an interactive room is read in full whatever the version.
      {R"({"v14":{"interactive":{"initialConfiguration":)" + kConfig + R"(,"commits":[{"id":"c"}^]}}})",
       "!missing field `name`"},
  });
}

TEST(DataScienceDocuments, DeepValues) {
  // An unknown member is skipped, however deep, without building anything.
  const std::size_t depth = 100000;
  // Dropping the opening brace of kConfig lets the unknown member "x" stand in front of the real
  // ones, so reading must get past all the nested arrays before it reaches "id".
  auto skipped = DataScienceDataRoom::from_json(R"({"v16":{"static":{"x":)" + std::string(depth, '[') +
                                                std::string(depth, ']') + "," + kConfig.substr(1) + "}}");
  ASSERT_TRUE(skipped.has_value()) << skipped.error().display();
  EXPECT_EQ(skipped->to_json(), versioned("v16", R"({"static":)" + kConfig + "}"));
  // Arrays in place of records fail at the first member.
  auto v15 = DataScienceDataRoom::from_json(R"({"v15":{"interactive":[)" + std::string(125, '[') +
                                            std::string(125, ']') + "]}}");
  // The bracket after "interactive" opens the room record and the next one its configuration. The
  // third stands where the configuration's "id" string belongs, so the error comes there and the
  // remaining depth does not matter.
  ASSERT_FALSE(v15.has_value());
  EXPECT_EQ(v15.error().message, "invalid type: sequence, expected a string");
}

}  // namespace
}  // namespace data_science_documents_test
}  // namespace tamric::data_science
