// Reading and writing the v4 and v5 configuration, room and commit documents.
#include <gtest/gtest.h>

#include <string>

#include "../json_cases.h"
#include "data_science/v4/documents.h"
#include "data_science/v5/documents.h"

namespace tamric::data_science {
namespace data_science_v4_documents_test {
namespace {

using testing::check_cases;
using testing::JsonCase;
using v4::DataScienceCommitV4;
using v4::DataScienceDataRoomConfigurationV4;
using v4::DataScienceDataRoomV4;
using v4::InteractiveDataScienceDataRoomV4;
using v5::DataScienceCommitV5;
using v5::DataScienceDataRoomConfigurationV5;
using v5::DataScienceDataRoomV5;

// The members of a v4 configuration after "id", in normal form.
const std::string kAfterId =
    R"("title":"T","description":"D","participants":[],"nodes":[],"enableDevelopment":false,)"
    R"("enclaveRootCertificatePem":"pem","enclaveSpecifications":[],"dcrSecretIdBase64":null,)"
    R"("enableServersideWasmValidation":false,"enableTestDatasets":false,"enablePostWorker":false,)"
    R"("enableSqliteWorker":false,"enableSafePythonWorkerStacktrace":false)";
// kAfterId has no leading comma and no braces, so "id" is joined in front here and the cases below
// can cut the text up or move "id" to the end.
const std::string kV4 = R"({"id":"r",)" + kAfterId + "}";
// The v5 flag is the fifteenth member and is written last, after the fourteen of v4.
const std::string kV5 = R"({"id":"r",)" + kAfterId + R"(,"enableAllowEmptyFilesInValidation":true})";
// The same fourteen values in member order, left without the closing bracket. A case ends it with
// "]" for a whole v4 document or with ",true]" to give v5 its fifteenth value.
const std::string kV4Array = R"(["r","T","D",[],[],false,"pem",[],null,false,false,false,false,false)";

// Neither "zz" nor "xyz" is hexadecimal, so a reader that began to decode the room id or the pin
// would fail the round trips below.
const std::string kCommit =
    R"({"id":"c","name":"n","enclaveDataRoomId":"zz","historyPin":"xyz",)"
    R"("kind":{"addComputation":{"node":{"id":"a","name":"A","kind":{"leaf":{"isRequired":true,)"
    R"("kind":{"raw":{}}}}},"analysts":["x@y"],"enclaveSpecifications":[]}}})";

TEST(DataScienceV4Documents, ConfigurationReader) {
  // Each pair holds an input and its outcome: "=" for text that is written back unchanged, a
  // leading "!" for an error, otherwise the normal form to be written. The "^" marks where in the
  // input the error is reported, so a duplicate is caught right after the second key and a missing
  // field at the closing brace. The array form needs its exact length: 13 values fail with
  // "invalid length 13", while a fifteenth is refused as trailing characters on its second letter.
  check_cases<DataScienceDataRoomConfigurationV4>({
      {kV4, "="},
      {"{}^", "!missing field `id`"},
      {R"({"other":1,"Id":"x"}^)", "!missing field `id`"},
      // Values are read before missing members are sought.
      {R"({"id":1^})", "!invalid type: integer `1`, expected a string"},
      {R"({"id":"r","title":"T","description":"D","participants":[],"nodes":[],"enableDevelopment":false,)"
       R"("enclaveRootCertificatePem":"","enclaveSpecifications":[],"enableServersideWasmValidation":false,)"
       R"("enableTestDatasets":false,"enablePostWorker":false}^)",
       "!missing field `enableSqliteWorker`"},
      {R"({"id":"r","id"^:)", "!duplicate field `id`"},
      {R"({"dcrSecretIdBase64":null,"dcrSecretIdBase64"^:null})", "!duplicate field `dcrSecretIdBase64`"},
      {"[]^", "!invalid length 0, expected struct DataScienceDataRoomConfigurationV4 with 14 elements"},
      {R"(["r","T","D",[],[],false,"pem",[],null,false,false,false,false]^)",
       "!invalid length 13, expected struct DataScienceDataRoomConfigurationV4 with 14 elements"},
      {kV4Array + ",t^rue]", "!trailing characters"},
      {kV4Array + "]", kV4},
      {"3^", "!invalid type: integer `3`, expected struct DataScienceDataRoomConfigurationV4"},
      // Another member order, extra members and a missing dcr secret give the normal form.
      {R"({"x":[1,{"y":null}],"x":2,)" + kAfterId.substr(0, kAfterId.find("\"dcrSecretIdBase64\"")) +
           kAfterId.substr(kAfterId.find("\"enableServersideWasmValidation\"")) + R"(,"id":"r"})",
       kV4},
      // A v5 document read as v4 drops the extra flag.
      {kV5, kV4},
  });
}

TEST(DataScienceV5Documents, ConfigurationReader) {
  // The v5 flag is required, so a v4 object fails at its end and a v4 array of 14 values is one
  // short of 15. The reverse direction, v5 read as v4, is accepted above.
  check_cases<DataScienceDataRoomConfigurationV5>({
      {kV5, "="},
      {kV4 + "^", "!missing field `enableAllowEmptyFilesInValidation`"},
      {kV4Array + ",true]", kV5},
      {kV4Array + "]^", "!invalid length 14, expected struct DataScienceDataRoomConfigurationV5 with 15 elements"},
      {"\"s\"^", "!invalid type: string \"s\", expected struct DataScienceDataRoomConfigurationV5"},
  });
}

TEST(DataScienceV4Documents, DcrSecretPresence) {
  // A null secret reads as an absent optional.
  auto absent = json::from_str<DataScienceDataRoomConfigurationV4>(kV4);
  ASSERT_TRUE(absent.has_value());
  EXPECT_FALSE(absent->dcr_secret_id_base64.has_value());
  std::string with = kV4;
  // 24 is the length of the replaced text, from the opening quote of the key to the end of null.
  // The key must stay in step with kAfterId, since the position comes from searching for it.
  with.replace(with.find("\"dcrSecretIdBase64\":null"), 24, "\"dcrSecretIdBase64\":\"\"");
  auto empty = json::from_str<DataScienceDataRoomConfigurationV4>(with);
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->dcr_secret_id_base64, std::optional<std::string>(""));
  // Writing must keep an empty secret as "" and not turn it into null, because the compiler treats
  // the two differently.
  EXPECT_EQ(json::to_string(*empty), with);
}

TEST(DataScienceV4Documents, RoomAndCommit) {
  // This is the normal form that the reordered, extended and array inputs below must all be
  // written as.
  const std::string interactive =
      R"({"interactive":{"initialConfiguration":)" + kV4 + R"(,"commits":[],"enableAutomergeFeature":false}})";
  // A room is an object with one key naming the variant. The bare string "static" fails because
  // the variant needs content, a second key is refused after the comma, and variant names are
  // case-sensitive. Inside "interactive", unknown members are skipped and a three-value array is
  // accepted.
  check_cases<DataScienceDataRoomV4>({
      {R"({"static":)" + kV4 + "}", "="},
      {interactive, "="},
      {"\"static\"^", "!invalid type: unit variant, expected newtype variant"},
      {"{\"Static\"^:1}", "!unknown variant `Static`, expected `static` or `interactive`"},
      {R"({"static":)" + kV4 + ",^\"interactive\":1}", "!expected value"},
      {R"({"interactive":{"initialConfiguration":)" + kV4 + R"(,"commits":[]}^})",
       "!missing field `enableAutomergeFeature`"},
      {R"({"interactive":{"extra":{"a":[1]},"initialConfiguration":)" + kV4 +
           R"(,"commits":[],"enableAutomergeFeature":false}})",
       interactive},
      {R"({"interactive":[)" + kV4 + R"(,[],false]})", interactive},
      {R"({"interactive":[)" + kV4 + R"(,[]]^})",
       "!invalid length 2, expected struct InteractiveDataScienceDataRoomV4 with 3 elements"},
      {R"({"interactive":{"commits":^{}})", "!invalid type: map, expected a sequence"},
  });
  // The last case gives the members in reverse order and expects id, name, enclaveDataRoomId,
  // historyPin, kind, so the written order comes from the type and not from the input.
  check_cases<DataScienceCommitV4>({
      // A history pin that is not hexadecimal reads; the compiler refuses it.
      {kCommit, "="},
      {R"({"id":"c","enclaveDataRoomId":"","historyPin":""}^)", "!missing field `name`"},
      {R"({"id":"c","id"^:"d"})", "!duplicate field `id`"},
      {R"(["c","n","",""]^)", "!invalid length 4, expected struct DataScienceCommitV4 with 5 elements"},
      {"true^", "!invalid type: boolean `true`, expected struct DataScienceCommitV4"},
      {R"({"kind":{"addComputation":{"node":{"id":"a","name":"A","kind":{"leaf":{"isRequired":true,"kind":{"raw":{}}}}},"analysts":[],"enclaveSpecifications":[]}},"historyPin":"","enclaveDataRoomId":"","name":"n","id":"c"})",
       R"({"id":"c","name":"n","enclaveDataRoomId":"","historyPin":"","kind":{"addComputation":{"node":{"id":"a","name":"A","kind":{"leaf":{"isRequired":true,"kind":{"raw":{}}}}},"analysts":[],"enclaveSpecifications":[]}}})"},
  });
}

TEST(DataScienceV5Documents, RoomAndCommitNames) {
  // These cases pin the v5 type names in the error texts. The last one nests a whole commit in an
  // interactive room and must come back unchanged.
  check_cases<DataScienceDataRoomV5>({
      {R"({"static":)" + kV5 + "}", "="},
      {R"({"interactive":[]^})", "!invalid length 0, expected struct InteractiveDataScienceDataRoomV5 with 3 elements"},
      {R"({"interactive":{"initialConfiguration":)" + kV5 + R"(,"commits":[)" + kCommit +
           R"(],"enableAutomergeFeature":true}})",
       "="},
  });
  // The text that v4 reads is also a valid v5 commit, so the versions differ here just in the type
  // name their errors carry.
  check_cases<DataScienceCommitV5>({
      {kCommit, "="},
      {"[]^", "!invalid length 0, expected struct DataScienceCommitV5 with 5 elements"},
      {"1^", "!invalid type: integer `1`, expected struct DataScienceCommitV5"},
  });
}

}  // namespace
}  // namespace data_science_v4_documents_test
}  // namespace tamric::data_science
