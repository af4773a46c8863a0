// The operations on a stored data lab document: compile dispatch, feature
// report and the enclave specification update.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_lab/compiler/compile.h"
#include "data_lab/compiler/maintenance.h"
#include "data_lab/document.h"

namespace tamric::data_lab::compiler {
namespace data_lab_operations_test {
namespace {

// Compared in full, so a change to the compiler's wording has to be made here too.
constexpr const char* kUnknown =
    "Encountered an unknown compute version that is not known to this version of the compiler";
// The id, attestation and protocol differ from those in payload(), so a specification that was not
// replaced is visible. The text is in written form and can be pasted into expected output. It is
// 61 characters long, which puts the x of the trailing characters row at column 63.
constexpr const char* kDriver = R"({"id":"D","attestationProtoBase64":"QQ==","workerProtocol":7})";
// Differs from kDriver in every value, so swapping the two specifications would be caught.
constexpr const char* kPython = R"({"id":"P","attestationProtoBase64":"Qg==","workerProtocol":8})";

// A payload without hashing member and with a member of no version.
std::string payload() {
  // Deliberately not in written form: any operation that reads and writes it must drop x and add a
  // null hashing algorithm. Those two changes show that the update goes through the parsed record
  // and does not patch the text.
  return R"({"x":[1],"id":"a","name":"b","publisherEmail":"c","numEmbeddings":3,"matchingIdFormat":"EMAIL",)"
         R"("authenticationRootCertificatePem":"old",)"
         R"("driverEnclaveSpecification":{"id":"d","attestationProtoBase64":"","workerProtocol":0},)"
         R"("pythonEnclaveSpecification":{"id":"p","attestationProtoBase64":"","workerProtocol":0}})";
}

// The repeated A and the non-empty provides are there to be carried through; a result that sorted,
// merged or dropped them would differ from the expected text.
std::string document(const std::string& compute, const std::string& features = R"(["A","A","B"])") {
  return R"({"v0":{"features":)" + features +
         R"(,"provides":{"optional":[{"name":"MATCHING_DATA","details":{"type":"DATASET"}}],"required":[]},)"
         R"("compute":)" + compute + "}}";
}

std::string versioned(const std::string& tag) { return "{\"" + tag + "\":" + payload() + "}"; }

// Success yields a fixed marker, so an unexpected success fails the comparison with a readable
// text and error() is never called on a result that holds a value.
std::string error_of(const Result<std::string>& r) { return r.has_value() ? "(no error)" : r.error().message; }

// Dispatch is observed through the failure it leads to: a decoding message means a version's
// compiler was reached, the unknown version message means that none was chosen.
TEST(DataLabCompile, DispatchesEveryTag) {
  for (std::size_t version = 0; version < kComputeVersionCount; ++version) {
    const std::string tag(kComputeTags[version]);
    auto lab = DataLab::from_json(document(versioned(tag)));
    ASSERT_TRUE(lab.has_value()) << tag;
    // The document is moved into compile and not used again; the serialized call below starts from
    // fresh text.
    auto room = compile(std::move(*lab));
    ASSERT_FALSE(room.has_value()) << tag;
    // The version's compiler got the payload: its empty attestation does not decode.
    EXPECT_TRUE(room.error().message.starts_with("failed to decode Protobuf message: ")) << room.error().message;
    // The entry point that takes text must report the same message as reading and compiling in two
    // steps.
    EXPECT_EQ(error_of(compile_data_lab_serialized(document(versioned(tag)))), room.error().message);
  }
  // A null, a tag beyond the known ones and a known tag with an unreadable payload all end in the
  // same message, since reading has already reduced each to an unknown compute.
  for (const char* compute : {"null", R"({"v16":{}})", R"({"v3":{}})"}) {
    auto lab = DataLab::from_json(document(compute));
    ASSERT_TRUE(lab.has_value());
    auto room = compile(std::move(*lab));
    ASSERT_FALSE(room.has_value());
    EXPECT_EQ(room.error().message, kUnknown);
    EXPECT_EQ(error_of(compile_data_lab_serialized(document(compute))), kUnknown);
  }
  // Text that cannot be read as a document fails before any dispatch, and the reader's message
  // passes through unchanged, position included.
  EXPECT_EQ(error_of(compile_data_lab_serialized("{")), "EOF while parsing a value at line 1 column 1");
  EXPECT_EQ(error_of(compile_data_lab_serialized(R"({"v0":{"features":[],"provides":{"optional":[],"required":[]}}})")),
            "missing field `compute` at line 1 column 62");
}

TEST(DataLabFeatures, ReportedAsStoredWhateverTheCompute) {
  // The literals are wrapped in std::string because a braced list in a range for needs elements of
  // one type, and versioned() returns a string.
  for (const std::string& compute : {versioned("v2"), std::string("null"), std::string(R"({"v16":[]})")}) {
    auto features = get_data_lab_features_serialized(document(compute));
    ASSERT_TRUE(features.has_value()) << compute;
    EXPECT_EQ(*features, (std::vector<std::string>{"A", "A", "B"}));
  }
  auto none = get_data_lab_features_serialized(document("null", "[]"));
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->empty());
  // Provides and compute are absent too, but the bad element is met first while reading, so its
  // message wins. Column 23 is the last letter of null.
  auto bad = get_data_lab_features_serialized(R"({"v0":{"features":[null]}})");
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().message, "invalid type: null, expected a string at line 1 column 23");
  // As a set for compilation: order and repetitions play no part.
  auto lab = DataLab::from_json(document("null"));
  // The list B, A and the default A, A, B both reduce to the set of A and B.
  auto other = DataLab::from_json(document("null", R"(["B","A"])"));
  EXPECT_EQ(lab->v0().feature_set(), other->v0().feature_set());
}

// Covers each known tag, because the replacement has to work on whichever version type the
// document holds.
TEST(DataLabUpdate, ReplacesTheSpecificationsAndTheRootOfEveryVersion) {
  for (std::size_t version = 0; version < kComputeVersionCount; ++version) {
    const std::string tag(kComputeTags[version]);
    // The python specification arrives with spaces and line breaks around it; the expected text
    // has none, so it must be parsed and written again. The line break in the certificate is a
    // real character here and appears as an escape in the output.
    auto updated = update_data_lab_enclave_specifications_serialized(document(versioned(tag)), kDriver,
                                                                     " \n" + std::string(kPython) + "\t", "PEM\n");
    ASSERT_TRUE(updated.has_value()) << tag << ": " << updated.error().message;
    // Same tag, the other members kept; the skipped member gone and the
    // absent hashing written as null.
    EXPECT_EQ(*updated,
              document("{\"" + tag + "\":" +
                       R"({"id":"a","name":"b","publisherEmail":"c","numEmbeddings":3,"matchingIdFormat":"EMAIL",)"
                       R"("matchingIdHashingAlgorithm":null,"authenticationRootCertificatePem":"PEM\n",)"
                       R"("driverEnclaveSpecification":)" + kDriver + R"(,"pythonEnclaveSpecification":)" +
                       kPython + "}}"))
        << tag;
  }
  auto empty_root = update_data_lab_enclave_specifications_serialized(document(versioned("v3")), kDriver, kPython, "");
  ASSERT_TRUE(empty_root.has_value());
  EXPECT_NE(empty_root->find(R"("authenticationRootCertificatePem":"",)"), std::string::npos);
}

// Rows with more than one fault fix which one is reported: the document comes first, then the
// specifications, and an unknown compute last.
TEST(DataLabUpdate, FailuresInTheirOrder) {
  struct Case {
    std::string data_lab, driver, python, expected;
  };
  // The compute under v3 reads, so in the rows using it the faulty specification is the only
  // possible cause of failure.
  const std::string v3 = document(versioned("v3"));
  const std::string unknown = document("null");
  // The unknown compute paired with a broken specification must give the specification's message,
  // not kUnknown. 4294967296 is 2^32, one past the largest u32, and the error points at its last
  // digit.
  const std::vector<Case> cases = {
      {unknown, kDriver, kPython, kUnknown},
      {document(R"({"v3":{}})"), kDriver, kPython, kUnknown},
      // The specifications are read before the compute is looked at.
      {unknown, "{", kPython, "EOF while parsing an object at line 1 column 1"},
      {unknown, kDriver, "[]", "invalid length 0, expected struct EnclaveSpecification with 3 elements at line 1 column 2"},
      // The document is read first.
      {"{}", "{", "{", "expected value at line 1 column 2"},
      {v3, std::string(kDriver) + " x", kPython, "trailing characters at line 1 column 63"},
      {v3, kDriver, R"({"id":"P","attestationProtoBase64":"","workerProtocol":4294967296})",
       "invalid value: integer `4294967296`, expected u32 at line 1 column 65"},
      {v3, kDriver, R"({"id":"P","attestationProtoBase64":""})", "missing field `workerProtocol` at line 1 column 38"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_of(update_data_lab_enclave_specifications_serialized(c.data_lab, c.driver, c.python, "pem")),
              c.expected)
        << c.data_lab << " | " << c.driver << " | " << c.python;
  }
}

}  // namespace
}  // namespace data_lab_operations_test
}  // namespace tamric::data_lab::compiler
