// Creation requests of every version and the data labs created from them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_lab/compiler/create.h"
#include "data_lab/compiler/maintenance.h"
#include "data_lab/create_request.h"
#include "data_lab/document.h"
#include "json/json.h"

namespace tamric::data_lab::compiler {
namespace data_lab_create_test {
namespace {

// One specification serves as both driver and python enclave, 57 characters long. The columns
// expected further down depend on that length and on the text of common(), so changing either
// shifts them.
constexpr const char* kSpec = R"({"id":"d","attestationProtoBase64":"","workerProtocol":0})";

// The members every version has, without "matchingIdHashingAlgorithm".
std::string common() {
  // Returned without braces and without a trailing comma, so callers can put it in an object and
  // append further members. Having no hashing member, it makes requests read as unhashed unless
  // one is appended.
  return std::string(R"("id":"a","name":"b","publisherEmail":"c","numEmbeddings":3,"matchingIdFormat":"EMAIL",)"
                     R"("authenticationRootCertificatePem":"e","driverEnclaveSpecification":)") +
         kSpec + R"(,"pythonEnclaveSpecification":)" + kSpec;
}

// The comma is added only when there are switches, since a trailing one would make the object
// invalid JSON.
std::string request(const std::string& tag, const std::string& switches) {
  return "{\"" + tag + "\":{" + common() + (switches.empty() ? "" : "," + switches) + "}}";
}

// This set is given to old versions too. A switch unknown to a version is skipped like any other
// unknown member, so one text can drive all of them.
const char* const kAllTrue =
    R"("hasSegments":true,"hasDemographics":true,"hasEmbeddings":true,"forceSparkValidation":true,)"
    R"("dropInvalidRows":true)";
const char* const kAllFalse =
    R"("hasSegments":false,"hasDemographics":false,"hasEmbeddings":false,"forceSparkValidation":false,)"
    R"("dropInvalidRows":false)";

// The array form: the eleven members of v0, with "hasSegments" in front of
// "hasDemographics" from v2 on, then the trailing switches given.
std::string array_request(const std::string& tag, bool segments, const std::string& trailing = "") {
  // Elements are matched by position, so the flag for segments has to suit the tag: false for v0
  // and v1, true from v2 on. Demographics is false and embeddings true, which makes a shift by one
  // place visible in the description.
  return "{\"" + tag + "\":[\"a\",\"b\",\"c\"," + (segments ? "true," : "") + "false,true,3,\"EMAIL\",null,\"e\"," +
         kSpec + "," + kSpec + trailing + "]}";
}

// What a request read: its version, switches, hashing and count; or the error.
std::string describe(const std::string& text) {
  auto r = CreateDataLabCompute::from_json(text);
  if (!r.has_value()) return "error: " + r.error().display();
  // The lambda is instantiated for each alternative of the variant, so it can name only members
  // that are present in all of them. For a member its version does not read, the description shows
  // the default: v0 has s0, f0 and r1.
  return std::visit(
      [&](const auto& q) {
        auto flag = [](bool b) { return b ? "1" : "0"; };
        return "v" + std::to_string(q.version) + " s" + flag(q.has_segments) + " d" + flag(q.has_demographics) + " e" +
               flag(q.has_embeddings) + " f" + flag(q.force_spark_validation) + " r" + flag(q.drop_invalid_rows) +
               (q.matching_id_hashing_algorithm ? " sha" : " none") + " n" + std::to_string(q.num_embeddings);
      },
      r->value);
}

// Fixes both what a request reads as and which error comes first. Reading stops at the first
// problem in text order, and absent members are reported only at the closing brace, the first one
// in declaration order. That is used to show that a value was accepted: the count
// 18446744073709551615, the largest u64, leads to a missing id, while one more turns into a
// floating point number and is refused itself.
TEST(CreateDataLabRequest, Reading) {
  // This text has 343 characters. Behind the 7 of the opening wrapper the inner closing brace
  // falls on column 351, where v2 reports its missing "hasSegments".
  const std::string v0_members = common() + R"(,"hasDemographics":true,"hasEmbeddings":false)";
  const std::string v2_members = v0_members + R"(,"hasSegments":true)";
  const std::string full = std::string(kAllTrue);
  struct Case {
    std::string input, expected;
  };
  // Defaults apply to absent members, not to null: "dropInvalidRows" left out means true, while
  // null is an error. A null hashing member counts as given, so a second one is a duplicate. In
  // arrays only trailing defaulted members may be dropped. Without the segments flag the v3 array
  // slides by one, so the count 3 lands on "hasEmbeddings" at column 31 and fails as a
  // non-boolean. A member from a later version is ignored in an object, but as an extra array
  // element it is an error, as with the second switch given to v6.
  const std::vector<Case> cases = {
      // Object forms: defaults, members of other versions ignored.
      {"{\"v0\":{" + v0_members + "}}", "v0 s0 d1 e0 f0 r1 none n3"},
      {"{\"v1\":{" + v2_members + R"(,"forceSparkValidation":true,"dropInvalidRows":false}})", "v1 s0 d1 e0 f0 r1 none n3"},
      {"{\"v3\":{" + v2_members + R"(,"matchingIdHashingAlgorithm":null}})", "v3 s1 d1 e0 f0 r1 none n3"},
      {"{\"v4\":{" + v2_members + R"(,"matchingIdHashingAlgorithm":"SHA256_HEX"}})", "v4 s1 d1 e0 f0 r1 sha n3"},
      {"{\"v6\":{" + v2_members + R"(,"forceSparkValidation":true,"dropInvalidRows":false}})", "v6 s1 d1 e0 f1 r1 none n3"},
      {"{\"v7\":{" + v2_members + "}}", "v7 s1 d1 e0 f0 r1 none n3"},
      {"{\"v11\":{" + v2_members + R"(,"dropInvalidRows":false}})", "v11 s1 d1 e0 f0 r0 none n3"},
      {" {\"v15\" : {" + v2_members + R"(,"x":{"y":[1,{}]},"x":2,"ID":1} } )", "v15 s1 d1 e0 f0 r1 none n3"},
      {request("v12", full), "v12 s1 d1 e1 f1 r1 none n3"},
      // Array forms: trailing defaulted members may be left out.
      {array_request("v0", false), "v0 s0 d0 e1 f0 r1 none n3"},
      {array_request("v2", true), "v2 s1 d0 e1 f0 r1 none n3"},
      {array_request("v4", true), "v4 s1 d0 e1 f0 r1 none n3"},
      {array_request("v5", true, ",true"), "v5 s1 d0 e1 f1 r1 none n3"},
      {array_request("v7", true), "v7 s1 d0 e1 f0 r1 none n3"},
      {array_request("v8", true, ",true"), "v8 s1 d0 e1 f1 r1 none n3"},
      {array_request("v9", true, ",false,false"), "v9 s1 d0 e1 f0 r0 none n3"},
      // Array errors.
      {array_request("v0", false, ",true"), "error: trailing characters at line 1 column 166"},
      {R"({"v0":["a","b","c",false,true,3,"EMAIL",null,"e",{"id":"d","attestationProtoBase64":"","workerProtocol":0}]})",
       "error: invalid length 10, expected struct CreateDataLabComputeV0 with 11 elements at line 1 column 107"},
      {R"({"v3":["a","b","c",true,false,true,3,"EMAIL",null,"e",{"id":"d","attestationProtoBase64":"","workerProtocol":0}]})",
       "error: invalid length 11, expected struct CreateDataLabComputeV3 with 12 elements at line 1 column 112"},
      // A value of the wrong kind counts as a value: no shorter form is tried.
      {array_request("v3", false), "error: invalid type: integer `3`, expected a boolean at line 1 column 31"},
      {array_request("v6", true, ",true,true"), "error: trailing characters at line 1 column 176"},
      {array_request("v7", true, ",true,true,"), "error: trailing comma at line 1 column 181"},
      {array_request("v7", true, ",true,true,1"), "error: trailing characters at line 1 column 181"},
      {array_request("v7", true, ",null"), "error: invalid type: null, expected a boolean at line 1 column 174"},
      {R"({"v10":["a","b","c",true,true]})",
       "error: invalid length 5, expected struct CreateDataLabComputeV10 with 14 elements at line 1 column 30"},
      {R"({"v6":["a","b","c",true,true,true,0,"STRING"]})",
       "error: invalid length 8, expected struct CreateDataLabComputeV6 with 13 elements at line 1 column 45"},
      {R"({"v4":["a","b","c",true,true,true,0,"STRING",null,"e",{}]})",
       "error: missing field `id` at line 1 column 56"},
      // Object errors.
      {R"({"v2":{}})", "error: missing field `id` at line 1 column 8"},
      {"{\"v2\":{" + v0_members + "}}", "error: missing field `hasSegments` at line 1 column 351"},
      {R"({"v0":{"publisherEmail":"c"}})", "error: missing field `id` at line 1 column 28"},
      {R"({"v0":{"id":"a","publisherEmail":"c"}})", "error: missing field `name` at line 1 column 37"},
      {R"({"v0":{"id":"a","id":})", "error: duplicate field `id` at line 1 column 20"},
      {R"({"v5":{"forceSparkValidation":true,"forceSparkValidation")",
       "error: duplicate field `forceSparkValidation` at line 1 column 57"},
      {R"({"v7":{"matchingIdHashingAlgorithm":null,"matchingIdHashingAlgorithm":null}})",
       "error: duplicate field `matchingIdHashingAlgorithm` at line 1 column 69"},
      {R"({"v0":{"hasDemographics":null}})", "error: invalid type: null, expected a boolean at line 1 column 29"},
      {R"({"v8":{"dropInvalidRows":null}})", "error: invalid type: null, expected a boolean at line 1 column 29"},
      {R"({"v4":{"forceSparkValidation":"yes"}})",
       R"(error: invalid type: string "yes", expected a boolean at line 1 column 35)"},
      {R"({"v0":{"numEmbeddings":0}})", "error: missing field `id` at line 1 column 25"},
      {R"({"v0":{"numEmbeddings":18446744073709551615}})", "error: missing field `id` at line 1 column 44"},
      {R"({"v0":{"numEmbeddings":-1}})", "error: invalid value: integer `-1`, expected u64 at line 1 column 25"},
      {R"({"v0":{"numEmbeddings":3.0}})", "error: invalid type: floating point `3.0`, expected u64 at line 1 column 26"},
      {R"({"v0":{"numEmbeddings":1e3}})",
       "error: invalid type: floating point `1000.0`, expected u64 at line 1 column 26"},
      {R"({"v0":{"numEmbeddings":18446744073709551616}})",
       "error: invalid type: floating point `18446744073709552000.0`, expected u64 at line 1 column 43"},
      {R"({"v0":{"matchingIdFormat":"CSV"}})",
       "error: unknown variant `CSV`, expected one of `STRING`, `INTEGER`, `FLOAT`, `EMAIL`, `DATE_ISO8601`, "
       "`PHONE_NUMBER_E164`, `HASH_SHA256_HEX` at line 1 column 31"},
      {R"({"v0":{"driverEnclaveSpecification":{"id":"d"}}})",
       "error: missing field `attestationProtoBase64` at line 1 column 46"},
      {R"({"v0":"x"})", R"(error: invalid type: string "x", expected struct CreateDataLabComputeV0 at line 1 column 9)"},
      {R"({"v9":5})", "error: invalid type: integer `5`, expected struct CreateDataLabComputeV9 at line 1 column 7"},
      // The wrapper.
      {"", "error: EOF while parsing a value at line 1 column 0"},
      {"{}", "error: expected value at line 1 column 2"},
      {"[]", "error: expected value at line 1 column 1"},
      {R"("v0")", "error: invalid type: unit variant, expected newtype variant"},
      {R"("v16")",
       "error: unknown variant `v16`, expected one of `v0`, `v1`, `v2`, `v3`, `v4`, `v5`, `v6`, `v7`, `v8`, `v9`, "
       "`v10`, `v11`, `v12`, `v13`, `v14`, `v15` at line 1 column 5"},
      {R"({"V0":{}})",
       "error: unknown variant `V0`, expected one of `v0`, `v1`, `v2`, `v3`, `v4`, `v5`, `v6`, `v7`, `v8`, `v9`, "
       "`v10`, `v11`, `v12`, `v13`, `v14`, `v15` at line 1 column 5"},
      {"{\"v0\":{" + v0_members + R"(},"v1":{}})", "error: expected value at line 1 column 352"},
      {"{\"v0\":{" + v0_members + R"(,"id":1},"v1":{}})", "error: duplicate field `id` at line 1 column 355"},
      {"{\"v0\":{" + v0_members + "}", "error: EOF while parsing an object at line 1 column 351"},
      {"{\"v0\":{" + v0_members + "}} x", "error: trailing characters at line 1 column 354"},
      {R"({"v0")", "error: EOF while parsing an object at line 1 column 5"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(c.input), c.expected) << c.input;
}

// The created document's parts, compactly: features; optional; required;
// compute tag.
struct Created {
  std::vector<std::string> features;
  // Kept as written JSON text, so comparing it also checks the order of flags within the two
  // lists.
  std::string provides;
  std::string tag;
};

// gtest's ASSERT macros return without a value and cannot be used in a function with a result.
// Failures are therefore recorded with EXPECT, and an empty Created is returned so the optional
// values are not read and the caller can go on.
Created create(const std::string& text) {
  auto r = CreateDataLabCompute::from_json(text);
  EXPECT_TRUE(r.has_value()) << text;
  if (!r.has_value()) return {};
  auto lab = create_data_lab(std::move(*r));
  EXPECT_TRUE(lab.has_value()) << text;
  if (!lab.has_value()) return {};
  const auto& v0 = lab->v0();
  // The tag is taken from the typed payload, so a created lab must have a compute that is known.
  return {v0.features, json::to_string(v0.provides), std::string(v0.compute.known->tag())};
}

std::string flag(const std::string& name, const std::string& details) {
  return R"({"name":")" + name + R"(","details":)" + details + "}";
}
const std::string kDataset = R"({"type":"DATASET"})";
const std::string kSupported = R"({"type":"SUPPORTED"})";
// The value is inserted unescaped between quotes, which is enough for plain names such as EMAIL.
std::string property(const std::string& value) { return R"({"type":"PROPERTY","value":")" + value + "\"}"; }

// Features and provided flags are compared exactly, order included. Data sets and the two matching
// id properties go into the optional list, while MULTIPLE_MATCHING_ID, required from v1 on, and
// DROP_INVALID_ROWS go into the required one.
TEST(CreateDataLab, FeaturesAndRequirementsOfTheTables) {
  const std::string format = flag("MATCHING_DATA_USER_ID_FORMAT", property("EMAIL"));
  const std::string unhashed = flag("MATCHING_DATA_USER_ID_HASHING_ALGORITHM", property("UNHASHED"));
  const std::string matching = flag("MATCHING_DATA", kDataset);
  const std::string segments = flag("SEGMENTS_DATA", kDataset);
  const std::string multiple = flag("MULTIPLE_MATCHING_ID", kSupported);
  const std::string drop = flag("DROP_INVALID_ROWS", kSupported);
  struct Case {
    std::string request;
    std::vector<std::string> features;
    std::string provides;
  };
  // Enough for v0 and v1, which have no segments switch: they provide and validate segments
  // regardless. Later versions need "hasSegments" spelled out.
  const std::string v0_false = R"("hasDemographics":false,"hasEmbeddings":false)";
  // The rows separate what a version brings by itself from what its switches add. With all
  // switches off, v15 still has eleven features. In v4 forcing Spark adds a feature and leaves the
  // flags alone, and "dropInvalidRows" has no effect there, though given as true. The last row
  // writes the hashing algorithm as an object with a null payload, which means the same as the
  // plain string.
  const std::vector<Case> cases = {
      {request("v0", v0_false),
       {"COMPUTE_STATISTICS", "VALIDATE_MATCHING", "VALIDATE_SEGMENTS"},
       R"({"optional":[)" + matching + "," + segments + "," + format + "," + unhashed + R"(],"required":[]})"},
      {request("v1", v0_false),
       {"COMPUTE_STATISTICS", "VALIDATE_MATCHING", "VALIDATE_SEGMENTS"},
       R"({"optional":[)" + matching + "," + segments + "," + format + "," + unhashed + R"(],"required":[)" +
           multiple + "]}"},
      {request("v2", R"("hasSegments":false,"hasDemographics":true,"hasEmbeddings":true)"),
       {"COMPUTE_STATISTICS", "VALIDATE_MATCHING", "OPTIONAL_SEGMENTS_DATASET", "VALIDATE_DEMOGRAPHICS",
        "VALIDATE_EMBEDDINGS"},
       R"({"optional":[)" + matching + "," + flag("DEMOGRAPHICS_DATA", kDataset) + "," +
           flag("EMBEDDINGS_DATA", kDataset) + "," + format + "," + unhashed + R"(],"required":[)" + multiple + "]}"},
      {request("v15", kAllFalse),
       {"USE_ANNOTATED_PARQUET_VALIDATION", "VALIDATION_FILE_TYPE_DETECTION", "FIXED_MULTIPLE_MATCHING_ID_BUG",
        "FIXED_VALIDATION_DROP_DUPLICATES_BUG", "FIXED_VALIDATION_DROP_DUPLICATES_BUG_PANDAS", "COMPUTE_STATISTICS",
        "VALIDATE_MATCHING", "OPTIONAL_SEGMENTS_DATASET", "FIXED_DEMOGRAPHICS_NA_BUG",
        "FIXED_SEGMENTS_DIST_DEDUPE_BUG", "MDCR_DATA_NODE_NAMES"},
       R"({"optional":[)" + matching + "," + format + "," + unhashed + R"(],"required":[)" + multiple + "]}"},
      // "dropInvalidRows" absent means true: a feature and a required flag.
      {request("v7", R"("hasSegments":true,"hasDemographics":false,"hasEmbeddings":false)"),
       {"COMPUTE_STATISTICS", "VALIDATE_MATCHING", "OPTIONAL_SEGMENTS_DATASET", "FIXED_DEMOGRAPHICS_NA_BUG",
        "FIXED_SEGMENTS_DIST_DEDUPE_BUG", "MDCR_DATA_NODE_NAMES", "VALIDATE_SEGMENTS", "DROP_INVALID_ROWS"},
       R"({"optional":[)" + matching + "," + segments + "," + format + "," + unhashed + R"(],"required":[)" +
           multiple + "," + drop + "]}"},
      // "forceSparkValidation" sets a feature only.
      {request("v4", R"("hasSegments":false,"hasDemographics":false,"hasEmbeddings":false,)"
                     R"("forceSparkValidation":true,"dropInvalidRows":true)"),
       {"COMPUTE_STATISTICS", "VALIDATE_MATCHING", "OPTIONAL_SEGMENTS_DATASET", "FORCE_SPARK_VALIDATION"},
       R"({"optional":[)" + matching + "," + format + "," + unhashed + R"(],"required":[)" + multiple + "]}"},
      // Creation compares nothing: a hashed format without hashing is UNHASHED.
      {R"({"v9":{"id":"","name":"","publisherEmail":"","hasSegments":false,"hasDemographics":false,)"
       R"("hasEmbeddings":true,"numEmbeddings":0,"matchingIdFormat":"HASH_SHA256_HEX",)"
       R"("authenticationRootCertificatePem":"","driverEnclaveSpecification":)" + std::string(kSpec) +
           R"(,"pythonEnclaveSpecification":)" + kSpec + R"(,"dropInvalidRows":false}})",
       {"FIXED_VALIDATION_DROP_DUPLICATES_BUG", "FIXED_VALIDATION_DROP_DUPLICATES_BUG_PANDAS", "COMPUTE_STATISTICS",
        "VALIDATE_MATCHING", "OPTIONAL_SEGMENTS_DATASET", "FIXED_DEMOGRAPHICS_NA_BUG",
        "FIXED_SEGMENTS_DIST_DEDUPE_BUG", "MDCR_DATA_NODE_NAMES", "VALIDATE_EMBEDDINGS"},
       R"({"optional":[)" + matching + "," + flag("EMBEDDINGS_DATA", kDataset) + "," +
           flag("MATCHING_DATA_USER_ID_FORMAT", property("HASH_SHA256_HEX")) + "," + unhashed +
           R"(],"required":[)" + multiple + "]}"},
      {request("v3", R"("hasSegments":true,"hasDemographics":false,"hasEmbeddings":false,)"
                     R"("matchingIdHashingAlgorithm":{"SHA256_HEX":null})"),
       {"COMPUTE_STATISTICS", "VALIDATE_MATCHING", "OPTIONAL_SEGMENTS_DATASET", "VALIDATE_SEGMENTS"},
       R"({"optional":[)" + matching + "," + segments + "," + format + "," +
           flag("MATCHING_DATA_USER_ID_HASHING_ALGORITHM", property("SHA256_HEX")) + R"(],"required":[)" + multiple +
           "]}"},
  };
  for (const auto& c : cases) {
    Created created = create(c.request);
    EXPECT_EQ(created.features, c.features) << c.request;
    EXPECT_EQ(created.provides, c.provides) << c.request;
  }
}

// Checks the number and order of features over all versions without spelling out sixteen lists.
TEST(CreateDataLab, EveryVersionWithEverySwitchOn) {
  // Indexed by version, so a new version needs an entry here. For example v7 has six features of
  // its own and five from switches, which makes 11; v9 has eight of its own and so 13.
  const std::vector<std::size_t> counts = {5, 5, 6, 6, 7, 8, 9, 11, 12, 13, 13, 13, 13, 14, 15, 16};
  // The full list of v15 is Table F itself; every other list is a
  // subsequence of it.
  const std::vector<std::string> all = create(request("v15", kAllTrue)).features;
  for (std::size_t version = 0; version < kComputeVersionCount; ++version) {
    const std::string tag(kComputeTags[version]);
    Created created = create(request(tag, kAllTrue));
    EXPECT_EQ(created.features.size(), counts[version]) << tag;
    EXPECT_EQ(created.tag, tag);
    // The position only moves forward through the v15 list. A name that stands earlier than the
    // one before it, or is missing there, runs the search to the end and fails the check below.
    std::size_t at = 0;
    for (const auto& name : created.features) {
      while (at < all.size() && all[at] != name) ++at;
      EXPECT_LT(at, all.size()) << tag << ": " << name << " out of order";
    }
  }
  EXPECT_EQ(all.size(), 16u);
}

// Neighbouring versions may differ in nothing but their tag. Comparing whole written documents
// covers features, flags and compute payload at once.
TEST(CreateDataLab, VersionsThatCreateAlike) {
  // Removes the first occurrence of the quoted tag with its colon, for v10 six characters. It must
  // not be used with v0: the data lab document itself opens with that tag, so the wrapper would be
  // cut instead of the compute's.
  auto document = [](const std::string& tag, const std::string& switches) {
    auto written = create_data_lab_serialized(request(tag, switches));
    EXPECT_TRUE(written.has_value()) << tag;
    std::string out = written.has_value() ? *written : "";
    // Without its compute tag.
    out.replace(out.find("\"" + tag + "\":"), tag.size() + 3, "");
    return out;
  };
  // Both settings are needed, because a difference may lie in what a version adds by itself or in
  // what a switch adds.
  for (const std::string& switches : {std::string(kAllTrue), std::string(kAllFalse)}) {
    EXPECT_EQ(document("v2", switches), document("v3", switches));
    for (const char* tag : {"v10", "v11", "v12"}) EXPECT_EQ(document("v9", switches), document(tag, switches));
    // These two pairs mark where the created content changes again: with all switches on, v9 has
    // 13 features after 12 in v8, and v13 has 14 after 13 in v12.
    EXPECT_NE(document("v8", switches), document("v9", switches));
    EXPECT_NE(document("v12", switches), document("v13", switches));
  }
  // v0 and v1 differ in the required list only.
  Created v0 = create(request("v0", kAllTrue));
  Created v1 = create(request("v1", kAllTrue));
  EXPECT_EQ(v0.features, v1.features);
  // The difference is MULTIPLE_MATCHING_ID, which v1 requires and v0 does not mention.
  EXPECT_NE(v0.provides, v1.provides);
}

// Follows a request through creation, writing and reading back, to show that the typed payload
// survives and that the features found in the written text are those of the created lab.
TEST(CreateDataLab, CreatedDocumentsReadBackWithTheirPayload) {
  for (std::size_t version = 0; version < kComputeVersionCount; ++version) {
    const std::string tag(kComputeTags[version]);
    // The hashing member stands last in the request, yet it is expected right after the format
    // below: the writer uses its own order, not that of the input.
    const std::string text = request(tag, std::string(kAllTrue) + R"(,"matchingIdHashingAlgorithm":"SHA256_HEX")");
    auto written = create_data_lab_serialized(text);
    ASSERT_TRUE(written.has_value()) << tag;
    auto lab = DataLab::from_json(*written);
    ASSERT_TRUE(lab.has_value()) << *written;
    ASSERT_TRUE(lab->v0().compute.known.has_value());
    // The switches are absent from the payload. They take effect at creation through features and
    // flags and cannot be read back from the compute part.
    EXPECT_EQ(lab->v0().compute.known->to_json(),
              "{\"" + tag + R"(":{"id":"a","name":"b","publisherEmail":"c","numEmbeddings":3,)"
                            R"("matchingIdFormat":"EMAIL","matchingIdHashingAlgorithm":"SHA256_HEX",)"
                            R"("authenticationRootCertificatePem":"e","driverEnclaveSpecification":)" +
                  kSpec + R"(,"pythonEnclaveSpecification":)" + kSpec + "}}");
    // Writing the document that was just read must give the same text, so neither direction may
    // drop, add or reorder anything.
    EXPECT_EQ(lab->to_json(), *written);
    auto features = get_data_lab_features_serialized(*written);
    ASSERT_TRUE(features.has_value());
    EXPECT_EQ(*features, create(text).features);
  }
  // Nothing is compared or checked: empty texts and a count without an
  // embeddings data set are carried as they are.
  auto carried = create_data_lab_serialized(
      R"({"v5":{"id":"","name":"","publisherEmail":"","hasSegments":false,"hasDemographics":false,)"
      R"("hasEmbeddings":false,"numEmbeddings":5,"matchingIdFormat":"HASH_SHA256_HEX",)"
      R"("authenticationRootCertificatePem":"","driverEnclaveSpecification":{"id":"","attestationProtoBase64":"?",)"
      R"("workerProtocol":4294967295},"pythonEnclaveSpecification":)" + std::string(kSpec) + "}}");
  ASSERT_TRUE(carried.has_value());
  // Searching for a part of the document keeps the check on the payload. The count 5 stays
  // although there are no embeddings, the "?" is not decoded as base64, and the hashing left out
  // of the request is written as null.
  EXPECT_NE(carried->find(R"("compute":{"v5":{"id":"","name":"","publisherEmail":"","numEmbeddings":5,)"
                          R"("matchingIdFormat":"HASH_SHA256_HEX","matchingIdHashingAlgorithm":null,)"
                          R"("authenticationRootCertificatePem":"","driverEnclaveSpecification":{"id":"",)"
                          R"("attestationProtoBase64":"?","workerProtocol":4294967295},)"),
            std::string::npos)
      << *carried;
  // Reading errors are the request reader's, with position.
  auto bad = create_data_lab_serialized(R"({"v2":{"id":"a"}})");
  ASSERT_FALSE(bad.has_value());
  // Column 16 is the inner closing brace, where the first absent member in declaration order is
  // reported.
  EXPECT_EQ(bad.error().message, "missing field `name` at line 1 column 16");
}

}  // namespace
}  // namespace data_lab_create_test
}  // namespace tamric::data_lab::compiler
