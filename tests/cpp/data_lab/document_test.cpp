// The data lab document and its compute payloads: reading, writing, and
// which compute values become Unknown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_lab/document.h"
#include "json/json.h"
#include "support/json_round_trip.h"

namespace tamric::data_lab {
namespace data_lab_document_test {
namespace {

using Case = test_support::RoundTripCase;

// Both lists are empty and stand in the order the writer gives them, so this text serves inside
// inputs and inside expected outputs alike.
constexpr const char* kProvides = R"({"optional":[],"required":[]})";
// A fragment without enclosing braces or a trailing comma. It can only be the last part of an
// object, and whoever uses it adds the closing brace.
constexpr const char* kSpecs =
    R"("driverEnclaveSpecification":{"id":"d","attestationProtoBase64":"","workerProtocol":0},)"
    R"("pythonEnclaveSpecification":{"id":"p","attestationProtoBase64":"","workerProtocol":0})";

// The written form of the example payload.
std::string payload() {
  // Member order, the explicit null and the absence of spaces all match what the writer produces.
  // A read followed by a write must therefore give back exactly this string, which lets the tests
  // use it as input and as expectation. Reordering members here would break those comparisons.
  return std::string(R"({"id":"a","name":"b","publisherEmail":"c","numEmbeddings":0,"matchingIdFormat":"STRING",)"
                     R"("matchingIdHashingAlgorithm":null,"authenticationRootCertificatePem":"e",)") +
         kSpecs + "}";
}

// The example payload with its members before the enclave specifications
// replaced by `head` (which ends in a comma).
std::string payload_with(const std::string& head) { return "{" + head + kSpecs + "}"; }

// Both arguments are pasted in verbatim, so a caller may pass any compute text. With well-formed
// arguments the result is already in written form: features, provides, compute, without spaces.
std::string document(const std::string& compute, const std::string& features = "[]") {
  return R"({"v0":{"features":)" + features + R"(,"provides":)" + kProvides + R"(,"compute":)" + compute + "}}";
}

// Folds both outcomes into one string, so a single table can hold successful rows and failing
// rows. The "error: " prefix keeps a message from being mistaken for written JSON.
std::string read_write(const std::string& text) {
  auto lab = DataLab::from_json(text);
  if (!lab.has_value()) return "error: " + lab.error().display();
  return lab->to_json();
}

// A compute that is well-formed JSON but matches no known version must not fail the document. It
// reads as a compute without a known value, and the rest of the document stays usable.
TEST(DataLabDocument, ComputeValuesThatReadAsUnknown) {
  const std::string unknown = document("null");
  // Leaves out numEmbeddings and matchingIdHashingAlgorithm so that each row can add its own
  // variant. The id member must stay first and exactly nine characters long, comma included,
  // because rows use base.substr(9) to cut it off and put another in its place.
  const std::string base =
      R"("id":"a","name":"b","publisherEmail":"c","matchingIdFormat":"STRING","authenticationRootCertificatePem":"e",)";
  // find returns the first match, so only the driver specification is changed and the python one
  // keeps 0. The new value 4294967296 is 2^32, one more than a u32 can hold. The search relies on
  // the exact text in kSpecs; without a match, replace would throw.
  std::string wide_protocol = payload();
  const std::string protocol = R"("workerProtocol":0})";
  wide_protocol.replace(wide_protocol.find(protocol), protocol.size(), R"("workerProtocol":4294967296})");
  // The first rows fail on the shape or the tag: not a single-member object, two tags, the same
  // tag twice, or a tag in the wrong case. The later ones carry a known tag with an unreadable
  // payload. For numEmbeddings, 18446744073709551616 is 2^64, one past the u64 range, while 1.0
  // and 1e3 fail because they are not written as integers. The array rows have eight, ten and
  // eight elements instead of nine; the last omits the hashing null, which puts "e" in the hashing
  // position.
  const std::vector<std::string> computes = {
      "null",
      R"({"v16":)" + payload() + "}",
      R"({"v3":{}})",
      R"("v3")",
      "[]",
      "5",
      "{}",
      R"({"v0":)" + payload() + R"(,"v1":)" + payload() + "}",
      R"({"v0":)" + payload() + R"(,"v0":)" + payload() + "}",
      R"({"V0":)" + payload() + "}",
      // A known version whose payload does not read.
      R"({"v3":)" + payload_with(base) + "}",  // numEmbeddings missing
      R"({"v3":)" + payload_with(R"("id":"x",)" + base + R"("numEmbeddings":0,)") + "}",
      R"({"v3":)" + payload_with(base + R"("numEmbeddings":-1,)") + "}",
      R"({"v3":)" + payload_with(base + R"("numEmbeddings":1.0,)") + "}",
      R"({"v3":)" + payload_with(base + R"("numEmbeddings":1e3,)") + "}",
      R"({"v3":)" + payload_with(base + R"("numEmbeddings":"3",)") + "}",
      R"({"v3":)" + payload_with(base + R"("numEmbeddings":18446744073709551616,)") + "}",
      R"({"v3":)" + payload_with(base + R"("numEmbeddings":null,)") + "}",
      R"({"v3":)" + payload_with(R"("ID":"a",)" + base.substr(9) + R"("numEmbeddings":0,)") + "}",
      R"({"v3":)" + payload_with(base + R"("numEmbeddings":0,"matchingIdHashingAlgorithm":null,)"
                                         R"("matchingIdHashingAlgorithm":null,)") + "}",
      R"({"v3":)" + payload_with(base + R"("numEmbeddings":0,"matchingIdHashingAlgorithm":"MD5",)") + "}",
      R"({"v3":)" + payload_with(R"("id":null,)" + base.substr(9) + R"("numEmbeddings":0,)") + "}",
      R"({"v9":)" + wide_protocol + "}",
      R"({"v3":["a","b","c",0,"STRING",null,"e",{"id":"d","attestationProtoBase64":"","workerProtocol":0}]})",
      R"({"v3":["a","b","c",0,"STRING",null,"e",{"id":"d","attestationProtoBase64":"","workerProtocol":0},)"
      R"({"id":"p","attestationProtoBase64":"","workerProtocol":0},1]})",
      R"({"v3":["a","b","c",0,"STRING","e",{"id":"d","attestationProtoBase64":"","workerProtocol":0},)"
      R"({"id":"p","attestationProtoBase64":"","workerProtocol":0}]})",
  };
  // ASSERT_TRUE leaves the whole test at the first document that fails to read, since the lines
  // after it dereference lab. The EXPECT checks let the remaining computes run.
  for (const auto& compute : computes) {
    // The single feature F shows that the fields around an unknown compute are still read and
    // written.
    auto lab = DataLab::from_json(document(compute, R"(["F"])"));
    ASSERT_TRUE(lab.has_value()) << compute << ": " << lab.error().display();
    EXPECT_FALSE(lab->v0().compute.known.has_value()) << compute;
    EXPECT_EQ(lab->v0().features, std::vector<std::string>{"F"});
    // Whatever the compute text was, it is written as null, so the original value does not survive
    // a read and write.
    EXPECT_EQ(lab->to_json(), document("null", R"(["F"])")) << compute;
  }
}

// Reads the compute value directly instead of through a document. Inside a document an unreadable
// payload silently becomes unknown; here its failure and its message can be checked.
TEST(DataLabDocument, PayloadForms) {
  const std::string written = payload();
  // Written form with a hashing algorithm set. Both accepted spellings of the algorithm, the plain
  // string and the object with a null value, must end up as this text.
  const std::string hashed = R"({"id":"a","name":"b","publisherEmail":"c","numEmbeddings":0,"matchingIdFormat":)"
                             R"("STRING","matchingIdHashingAlgorithm":"SHA256_HEX",)"
                             R"("authenticationRootCertificatePem":"e",)" + std::string(kSpecs) + "}";
  // Stops before the hashing and certificate members, so rows can add, omit or repeat them. It
  // ends in a comma, as payload_with requires.
  const std::string head =
      R"("id":"a","name":"b","publisherEmail":"c","numEmbeddings":0,"matchingIdFormat":"STRING",)";
  // Each row pairs a payload with its written form or its error. 18446744073709551615 is 2^64 - 1,
  // the largest u64, and must come back digit for digit. The error rows also fix which fault wins:
  // a repeated id is reported although the certificate is missing too, because repetition is
  // noticed while members are read and absence only afterwards. Likewise -1 in the fourth array
  // position is reported before the array is found to be too short.
  const std::vector<Case> cases = {
      {written, written},
      // No hashing member: none, written as null.
      {payload_with(head + R"("authenticationRootCertificatePem":"e",)"), written},
      {payload_with(head + R"("matchingIdHashingAlgorithm":"SHA256_HEX","authenticationRootCertificatePem":"e",)"),
       hashed},
      {payload_with(head + R"("matchingIdHashingAlgorithm":{"SHA256_HEX":null},)"
                           R"("authenticationRootCertificatePem":"e",)"),
       hashed},
      // Members of no version are dropped; members come in any order.
      {payload_with(R"("hasSegments":true,"x":[[{}]],"authenticationRootCertificatePem":"e",)" + head), written},
      {R"(["a","b","c",0,"STRING",null,"e",{"id":"d","attestationProtoBase64":"","workerProtocol":0},)"
       R"({"id":"p","attestationProtoBase64":"","workerProtocol":0}])",
       written},
      {payload_with(R"("id":"a","name":"b","publisherEmail":"c","numEmbeddings":18446744073709551615,)"
                    R"("matchingIdFormat":"HASH_SHA256_HEX","authenticationRootCertificatePem":"",)"),
       R"({"id":"a","name":"b","publisherEmail":"c","numEmbeddings":18446744073709551615,)"
       R"("matchingIdFormat":"HASH_SHA256_HEX","matchingIdHashingAlgorithm":null,)"
       R"("authenticationRootCertificatePem":"",)" + std::string(kSpecs) + "}"},
      // The messages a payload gives on its own (the document drops them).
      {payload_with(R"("ID":"a","name":"b",)"), "error: missing field `id`"},
      {payload_with(head + R"("id":"a",)"), "error: duplicate field `id`"},
      {payload_with(head + R"("matchingIdHashingAlgorithm":null,"matchingIdHashingAlgorithm":null,)"),
       "error: duplicate field `matchingIdHashingAlgorithm`"},
      {"{}", "error: missing field `id`"},
      {"[]", "error: invalid length 0, expected struct DataLabComputeV7 with 9 elements"},
      {R"(["a","b","c",-1])", "error: invalid value: integer `-1`, expected u64"},
      {R"(["a","b","c",0,"STRING",null,"e",{"id":"d","attestationProtoBase64":"","workerProtocol":0},)"
       R"({"id":"p","attestationProtoBase64":"","workerProtocol":0},null])",
       "error: invalid length 10, expected 9 elements in sequence"},
      {R"("v7")", R"(error: invalid type: string "v7", expected struct DataLabComputeV7)"},
  };
  for (const auto& c : cases) {
    // The tag is added here, so the rows hold only payloads. Input must be well-formed JSON, since
    // a syntax error would stop the test at the next line.
    auto value = json::parse_value(R"({"v7":)" + c.input + "}");
    ASSERT_TRUE(value.has_value()) << c.input;
    auto compute = DataLabCompute::from_json(*value);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    if (c.expected.rfind("error: ", 0) == 0) {
      // The payload's own message reaches only its direct reader.
      auto record = json::from_value<DataLabComputeV7>(value->as_object()[0].value);
      // The value of the first member is the payload without its v7 tag. It is read from an
      // already parsed value, which is why these messages carry no line and column.
      ASSERT_FALSE(record.has_value()) << c.input;
      EXPECT_EQ("error: " + record.error().display(), c.expected) << c.input;
      // The tagged reader must reject the same payload; that failure is what a document turns into
      // an unknown compute.
      EXPECT_FALSE(compute.has_value()) << c.input;
      continue;
    }
    ASSERT_TRUE(compute.has_value()) << c.input << ": " << compute.error().display();
    EXPECT_EQ(compute->tag(), "v7");
    // The output is wrapped in the tag again, so the row's expected text covers the payload alone.
    EXPECT_EQ(compute->to_json(), R"({"v7":)" + c.expected + "}") << c.input;
  }
}

// One payload is valid under every tag, so the tag alone decides which version type holds it.
TEST(DataLabDocument, EveryTagReadsItsOwnVersionOfOnePayload) {
  // The loop index is both the position in kComputeTags and the number version() must return,
  // which ties the order of the tag table to the version numbering.
  for (std::size_t version = 0; version < kComputeVersionCount; ++version) {
    const std::string tag(kComputeTags[version]);
    const std::string compute = "{\"" + tag + "\":" + payload() + "}";
    auto lab = DataLab::from_json(document(compute));
    ASSERT_TRUE(lab.has_value()) << tag;
    ASSERT_TRUE(lab->v0().compute.known.has_value()) << tag;
    EXPECT_EQ(lab->v0().compute.known->version(), version);
    // Writing must use the tag that was read; a payload moved to another version would show up
    // here as a changed tag.
    EXPECT_EQ(lab->to_json(), document(compute));
  }
  auto v0 = DataLab::from_json(document(R"({"v0":)" + payload() + "}"));
  auto v5 = DataLab::from_json(document(R"({"v5":)" + payload() + "}"));
  ASSERT_TRUE(v0.has_value() && v5.has_value());
  // The payloads are identical, so the inequality can come only from the version. Equality must
  // take the version into account, not just the fields.
  EXPECT_NE(*v0, *v5);
  // Each value is fetched by its own version type, then a shared field is compared to show that
  // both reads got the same content.
  EXPECT_EQ(std::get<DataLabComputeV0>(v0->v0().compute.known->value).name,
            std::get<DataLabComputeV5>(v5->v0().compute.known->value).name);
}

TEST(DataLabDocument, ReadingAndWriting) {
  // This text is 78 characters long, and several columns below follow from that: with the last
  // brace cut off, input ends at column 77, and the x appended after a space sits at column 80.
  const std::string empty = document("null");
  std::string deep = "{\"v0\":{\"x\":";
  // 200 nested arrays under an unknown member must be skipped without meeting the recursion limit
  // that applies to compute.
  for (int i = 0; i < 200; ++i) deep += '[';
  for (int i = 0; i < 200; ++i) deep += ']';
  deep += std::string(R"(,"features":[],"provides":)") + kProvides + R"(,"compute":null}})";
  std::string deep_compute = R"({"v0":{"features":[],"provides":{"optional":[],"required":[]},"compute":)";
  // Together with the two enclosing objects, 126 arrays make 128 levels. The compute value starts
  // at column 73, so the 126th bracket is at column 198, where the limit is reported.
  for (int i = 0; i < 126; ++i) deep_compute += '[';
  const std::string too_deep = deep_compute + std::string(126, ']') + "}}";
  // Removing one opening bracket gives 125 arrays and 127 levels in all, the deepest input
  // accepted here. It is no known compute, so it is written as null.
  const std::string deep_enough = deep_compute.substr(0, deep_compute.size() - 1) + std::string(125, ']') + "}}";

  const std::vector<Case> cases = {
      {empty, empty},
      {R"( {"v0":{"compute":null,"provides":{"optional":[],"required":[]},"features":["A","A"]}} )",
       document("null", R"(["A","A"])")},
      {R"({"v0":[["A"],{"optional":[],"required":[]},null]})", document("null", R"(["A"])")},
      {R"({"v0":{"features":["Ä\u00e9"],"provides":{"optional":[{"name":"X","details":{"type":"DATASET"}}],)"
       R"("required":[{"name":"Y","details":null}]},"compute":null,"other":{"a":1}}})",
       R"({"v0":{"features":["Äé"],"provides":{"optional":[{"name":"X","details":{"type":"DATASET"}}],)"
       R"("required":[{"name":"Y","details":null}]},"compute":null}})"},
      {deep, empty},
      {deep_enough, empty},
      // The document.
      {"", "error: EOF while parsing a value at line 1 column 0"},
      {"  \n ", "error: EOF while parsing a value at line 2 column 1"},
      {"[]", "error: expected value at line 1 column 1"},
      {"null", "error: expected value at line 1 column 1"},
      {R"("v0")", "error: invalid type: unit variant, expected newtype variant"},
      {R"("v1")", "error: unknown variant `v1`, expected `v0` at line 1 column 4"},
      {R"({"v1":{"features":[]}})", "error: unknown variant `v1`, expected `v0` at line 1 column 5"},
      {"{}", "error: expected value at line 1 column 2"},
      {"{1:2}", "error: invalid type: integer `1`, expected variant identifier at line 1 column 2"},
      {"{", "error: EOF while parsing a value at line 1 column 1"},
      {R"({"v0")", "error: EOF while parsing an object at line 1 column 5"},
      {R"({"v0" 1})", "error: expected `:` at line 1 column 7"},
      {empty.substr(0, empty.size() - 1), "error: EOF while parsing an object at line 1 column 77"},
      {empty.substr(0, empty.size() - 1) + R"(,"x":1})", "error: expected value at line 1 column 78"},
      {empty + " x", "error: trailing characters at line 1 column 80"},
      {R"({"v0":5})", "error: invalid type: integer `5`, expected struct DataLabV0 at line 1 column 7"},
      {R"({"v0":"x"})", R"(error: invalid type: string "x", expected struct DataLabV0 at line 1 column 9)"},
      // The record.
      {R"({"v0":{"features":[],"features":[]}})", "error: duplicate field `features` at line 1 column 31"},
      {R"({"v0":{"compute":1,"compute":1}})", "error: duplicate field `compute` at line 1 column 28"},
      {R"({"v0":{"features":[],"provides":{"optional":[],"required":[]}}})",
       "error: missing field `compute` at line 1 column 62"},
      {R"({"v0":{"compute":null}})", "error: missing field `features` at line 1 column 22"},
      {R"({"v0":[[],{"optional":[],"required":[]}]})",
       "error: invalid length 2, expected struct DataLabV0 with 3 elements at line 1 column 40"},
      {R"({"v0":[[],{"optional":[],"required":[]},null,1]})", "error: trailing characters at line 1 column 46"},
      {R"({"v0":[[],{"optional":[],"required":[]},null,]})", "error: trailing comma at line 1 column 46"},
      {R"({"v0":{"features":"A"}})", R"(error: invalid type: string "A", expected a sequence at line 1 column 21)"},
      {R"({"v0":{"features":[1]}})", "error: invalid type: integer `1`, expected a string at line 1 column 20"},
      {R"({"v0":{"provides":{"optional":[]}}})", "error: missing field `required` at line 1 column 33"},
      {R"({"v0":{"features":[],"x":[}})", "error: expected value at line 1 column 27"},
      // A compute value that is not well-formed JSON fails the document.
      {R"({"v0":{"features":[],"provides":{"optional":[],"required":[]},"compute":{"v0":}}})",
       "error: expected value at line 1 column 79"},
      {R"({"v0":{"features":[],"provides":{"optional":[],"required":[]},"compute":[1,})",
       "error: expected value at line 1 column 76"},
      {too_deep, "error: recursion limit exceeded at line 1 column 198"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_write(c.input), c.expected) << c.input;
}

// Starts from text already in written form, so reading and writing must reach a fixed point at
// once, for the text as well as for the value.
TEST(DataLabDocument, WrittenTextReadsBackToTheSameText) {
  const std::string text =
      document(R"({"v12":)" + payload() + "}", R"(["B","A","B"])");
  auto lab = DataLab::from_json(text);
  ASSERT_TRUE(lab.has_value());
  const std::string written = lab->to_json();
  EXPECT_EQ(written, text);
  auto again = DataLab::from_json(written);
  ASSERT_TRUE(again.has_value());
  // Compares the values as well as the text, so a difference that the writer does not show would
  // still be noticed.
  EXPECT_EQ(*again, *lab);
  EXPECT_EQ(again->to_json(), written);
  // Order and repetition survive in the stored list B, A, B and disappear only in the set derived
  // from it.
  EXPECT_EQ(lab->v0().feature_set(), (FeatureSet{"A", "B"}));
}

}  // namespace
}  // namespace data_lab_document_test
}  // namespace tamric::data_lab
