/*
 * Checks how a base64 text holding a length-delimited protobuf message becomes a configuration
 * element with a given id. The text passes through two stages, base64 and then protobuf, and the
 * tests tell their failures apart by message: base64 errors carry a fixed prefix, protobuf errors
 * do not. Successful cases look through the optional element into its variant and compare the
 * specification found there with the one that was encoded.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "codec/base64.h"
#include "compiler/attestation_element.h"
#include "proto/attestation_specification.h"
#include "proto/codec.h"

namespace tamric::compiler {
namespace compiler_attestation_element_test {
namespace {

// Written out here instead of taken from the code under test, so a change of the wording makes
// these tests fail.
constexpr std::string_view kPrefix = "Failed to decode attestation specification: ";

TEST(AttestationElement, IdIsPrefixed) {
  EXPECT_EQ(attestation_element_id("driver"), "attestation_specification-driver");
  EXPECT_EQ(attestation_element_id(""), "attestation_specification-");
}

TEST(AttestationElement, DecodesIntoAnElement) {
  // "AgoA": length 2, then variant 1 with an empty message.
  auto element = attestation_element("attestation_specification-d", "AgoA");
  ASSERT_TRUE(element.has_value()) << element.error().message;
  EXPECT_EQ(element->id, "attestation_specification-d");
  ASSERT_TRUE(element->element.has_value());
  EXPECT_TRUE(std::holds_alternative<proto::AttestationSpecification>(*element->element));
}

// The byte 33 is the exclamation mark, at offset 2 counted from zero. A single base64 character
// carries 6 bits, too few for one byte, hence the remainder error.
TEST(AttestationElement, Failures) {
  const struct {
    const char* base64;
    const char* message;
  } cases[] = {
      {"QU!D", "Failed to decode attestation specification: Invalid byte 33, offset 2."},
      {"A", "Failed to decode attestation specification: Encoded text cannot have a 6-bit remainder."},
  };
  for (const auto& c : cases) {
    auto element = attestation_element("x", c.base64);
    ASSERT_FALSE(element.has_value()) << c.base64;
    EXPECT_EQ(element.error().message, c.message);
  }
  // An empty text is an empty byte string, which the protobuf decoder refuses
  // with its own message, unprefixed.
  auto empty = attestation_element("x", "");
  ASSERT_FALSE(empty.has_value());
  // Searching backwards from position 0 can match only at the start, so this is a test for a
  // leading text.
  EXPECT_EQ(empty.error().message.rfind("failed to decode Protobuf message: ", 0), 0u) << empty.error().message;
}

TEST(AttestationElement, DecodesTheSpecification) {
  proto::AttestationSpecification spec;
  proto::AttestationSpecificationIntelDcap dcap;
  dcap.mrenclave = "M";
  spec.attestation_specification = dcap;
  auto element = attestation_element("attestation_specification-x", codec::base64_encode(
                                                                         proto::encode_length_delimited(spec)));
  ASSERT_TRUE(element.has_value()) << element.error().message;
  EXPECT_EQ(element->id, "attestation_specification-x");
  ASSERT_TRUE(element->element.has_value());
  const auto* decoded = std::get_if<proto::AttestationSpecification>(&*element->element);
  // get_if yields null when the variant holds another alternative, so this must pass before the
  // pointer is read.
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(*decoded, spec);

  // An empty message is a specification too; bytes after it are not read.
  auto empty = attestation_element("", "AAE=");
  // The text decodes to the bytes 00 01: a length of zero, then one byte left over.
  ASSERT_TRUE(empty.has_value()) << empty.error().message;
  EXPECT_EQ(std::get<proto::AttestationSpecification>(*empty->element), proto::AttestationSpecification{});
}

TEST(AttestationElement, FailureKinds) {
  struct Case {
    std::string base64;
    std::string expected_start;
  };
  const Case cases[] = {
      {"!", std::string(kPrefix)},
      {"QQ=", std::string(kPrefix)},
      {"", "failed to decode Protobuf message: "},
      {"BQo=", "failed to decode Protobuf message: "},  // length 5, one byte follows
  };
  for (const Case& c : cases) {
    auto element = attestation_element("id", c.base64);
    ASSERT_FALSE(element.has_value()) << c.base64;
    EXPECT_TRUE(element.error().message.starts_with(c.expected_start)) << c.base64 << ": " << element.error().message;
    // For base64 failures the part after the prefix must be the decoder's own message, unchanged.
    // Decoding the same text again supplies it, and error() may be called because these texts do
    // not decode.
    if (c.expected_start == kPrefix) {
      EXPECT_EQ(element.error().message,
                std::string(kPrefix) + codec::base64_decode(c.base64).error().message);
    }
  }
}

}  // namespace
}  // namespace compiler_attestation_element_test
}  // namespace tamric::compiler
