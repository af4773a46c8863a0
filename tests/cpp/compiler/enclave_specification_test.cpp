/*
 * Pins down how enclave specification records are read from JSON and written back, in two record
 * types of the same shape. Most cases go through a helper that reads a text and returns either the
 * rewritten record or "error: " with the message, so a single expected string covers both
 * outcomes. A further test reads from already parsed values, where messages have no position and
 * one length error is worded differently.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/enclave_specification.h"
#include "json/json.h"
#include "support/json_round_trip.h"

namespace tamric::compiler {
namespace compiler_enclave_specification_test {
namespace {

using test_support::round_trip;
using Case = test_support::RoundTripCase;

// Output has a fixed member order whatever the input order, unknown members are skipped with their
// nested content, and names are case-sensitive, so "ID" leaves id missing. The largest u32 is
// 4294967295; one more is refused at column 66, the last digit of the number. A negative zero is
// read as a floating point value and refused as such. A duplicate is reported at the end of the
// second key, even when both values are equal.
TEST(EnclaveSpecification, ReadsAndWrites) {
  const std::vector<Case> cases = {
      {R"({"workerProtocol":4294967295,"attestationProtoBase64":"QUJD","id":"driver"})",
       R"({"id":"driver","attestationProtoBase64":"QUJD","workerProtocol":4294967295})"},
      {R"({"id":"","attestationProtoBase64":"","workerProtocol":0,"x":[1,{"y":{}}],"z":{"a":[]}})",
       R"({"id":"","attestationProtoBase64":"","workerProtocol":0})"},
      {R"(["a","b",3])", R"({"id":"a","attestationProtoBase64":"b","workerProtocol":3})"},
      {"{\"id\":\"q\\\"\\u0001\\n\",\"attestationProtoBase64\":\"\",\"workerProtocol\":1}",
       "{\"id\":\"q\\\"\\u0001\\n\",\"attestationProtoBase64\":\"\",\"workerProtocol\":1}"},
      {R"({"id":"a","attestationProtoBase64":"b","workerProtocol":4294967296})",
       "error: invalid value: integer `4294967296`, expected u32 at line 1 column 66"},
      {R"({"id":"a","attestationProtoBase64":"b","workerProtocol":-1})",
       "error: invalid value: integer `-1`, expected u32 at line 1 column 58"},
      {R"({"id":"a","attestationProtoBase64":"b","workerProtocol":3.0})",
       "error: invalid type: floating point `3.0`, expected u32 at line 1 column 59"},
      {R"({"id":"a","attestationProtoBase64":"b","workerProtocol":-0})",
       "error: invalid type: floating point `-0.0`, expected u32 at line 1 column 58"},
      {R"({"id":"a","attestationProtoBase64":"b","workerProtocol":"3"})",
       R"(error: invalid type: string "3", expected u32 at line 1 column 59)"},
      {R"({"id":"a","attestationProtoBase64":"b"})", "error: missing field `workerProtocol` at line 1 column 39"},
      {R"({})", "error: missing field `id` at line 1 column 2"},
      {R"({"id":"a","id":"a"})", "error: duplicate field `id` at line 1 column 14"},
      {R"(["a","b"])", "error: invalid length 2, expected struct EnclaveSpecification with 3 elements at line 1 column 9"},
      {R"(["a","b",1,2])", "error: trailing characters at line 1 column 12"},
      {"null", "error: invalid type: null, expected struct EnclaveSpecification at line 1 column 4"},
      {R"({"ID":"a","attestationProtoBase64":"b","workerProtocol":1})", "error: missing field `id` at line 1 column 58"},
  };
  for (const auto& c : cases) EXPECT_EQ(round_trip<EnclaveSpecification>(c.input), c.expected) << c.input;
}

// Both types accept the same texts, but their names appear in messages, so the V0 type must not
// report itself under the other's name.
TEST(EnclaveSpecificationV0, NamesItsOwnType) {
  EXPECT_EQ(round_trip<EnclaveSpecificationV0>(R"(["a","b"])"),
            "error: invalid length 2, expected struct EnclaveSpecificationV0 with 3 elements at line 1 column 9");
  EXPECT_EQ(round_trip<EnclaveSpecificationV0>("null"),
            "error: invalid type: null, expected struct EnclaveSpecificationV0 at line 1 column 4");
  EXPECT_EQ(round_trip<EnclaveSpecificationV0>(R"({"attestationProtoBase64":"b","id":"a","workerProtocol":7})"),
            R"({"id":"a","attestationProtoBase64":"b","workerProtocol":7})");
}

// A parsed array has a known length, so four elements give a length error here, whereas the text
// reader stops after the third and reports trailing characters.
TEST(EnclaveSpecificationV0, ReadsFromParsedValues) {
  struct ValueCase {
    std::string input;
    std::string message;
  };
  const ValueCase cases[] = {
      {R"(["a","b",1,2])", "invalid length 4, expected 3 elements in sequence"},
      {R"(["a","b"])", "invalid length 2, expected struct EnclaveSpecificationV0 with 3 elements"},
      {R"({"id":"a","attestationProtoBase64":"b","workerProtocol":1.0})",
       "invalid type: floating point `1.0`, expected u32"},
      {"true", "invalid type: boolean `true`, expected struct EnclaveSpecificationV0"},
  };
  for (const auto& c : cases) {
    auto v = json::parse_value(c.input);
    ASSERT_TRUE(v.has_value());
    auto r = json::from_value<EnclaveSpecificationV0>(*v);
    ASSERT_FALSE(r.has_value()) << c.input;
    EXPECT_EQ(r.error().display(), c.message) << c.input;
  }
  // Unknown members are skipped in parsed values as well, and the null held by this one is not
  // looked at.
  auto v = json::parse_value(R"({"id":"a","attestationProtoBase64":"b","workerProtocol":5,"more":null})");
  EXPECT_EQ(json::from_value<EnclaveSpecificationV0>(*v).value(), (EnclaveSpecificationV0{"a", "b", 5}));
}

// Whitespace around the record is accepted. In the second text the array ends at column 11 and a
// blank follows, so the stray x is reported at column 13.
TEST(EnclaveSpecification, WholeTextMustEndAfterTheRecord) {
  EXPECT_EQ(round_trip<EnclaveSpecification>(" [\"a\",\"b\",1] \n"),
            R"({"id":"a","attestationProtoBase64":"b","workerProtocol":1})");
  EXPECT_EQ(round_trip<EnclaveSpecification>(R"(["a","b",1] x)"), "error: trailing characters at line 1 column 13");
}

}  // namespace
}  // namespace compiler_enclave_specification_test
}  // namespace tamric::compiler
