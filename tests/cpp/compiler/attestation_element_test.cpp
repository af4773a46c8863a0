#include <gtest/gtest.h>

#include "compiler/attestation_element.h"

namespace tamric::compiler {
namespace {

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
  EXPECT_EQ(empty.error().message.rfind("failed to decode Protobuf message: ", 0), 0u) << empty.error().message;
}

}  // namespace
}  // namespace tamric::compiler
