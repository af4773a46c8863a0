// The attestation-specification element of the media and data lab rooms.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "codec/base64.h"
#include "compiler/attestation_elements.h"
#include "proto/attestation_specification.h"
#include "proto/codec.h"

namespace tamric::compiler {
namespace {

TEST(AttestationElement, DecodesTheSpecification) {
  proto::AttestationSpecification spec;
  // Members of the variant that are not named keep their defaults. The comparison further down
  // covers the whole specification, so a value that appeared in one of them during decoding would
  // fail the test too.
  spec.attestation_specification = proto::AttestationSpecificationIntelDcap{.mrenclave = "M"};
  // The encoder puts the message length in front, which the element decoder expects; encoding the
  // message without it would make the first field's bytes be read as a length.
  auto element = attestation_element("attestation_specification-x", codec::base64_encode(
                                                                         proto::encode_length_delimited(spec)));
  ASSERT_TRUE(element.has_value()) << element.error().message;
  EXPECT_EQ(element->id, "attestation_specification-x");
  ASSERT_TRUE(element->element.has_value());
  const auto* decoded = std::get_if<proto::AttestationSpecification>(&*element->element);
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(*decoded, spec);

  // An empty message is a specification too; bytes after it are not read.
  auto empty = attestation_element("", "AAE=");
  ASSERT_TRUE(empty.has_value()) << empty.error().message;
  // std::get throws if the element is of another kind, so the kind is checked along with the empty
  // content.
  EXPECT_EQ(std::get<proto::AttestationSpecification>(*empty->element), proto::AttestationSpecification{});
}

TEST(AttestationElement, Failures) {
  // Only the start is fixed for each case: the rest of a protobuf message is left open, while
  // base64 failures are compared in full below.
  struct Case {
    std::string base64;
    std::string expected_start;
  };
  const Case cases[] = {
      {"!", std::string(kAttestationDecodeErrorPrefix)},
      {"QQ=", std::string(kAttestationDecodeErrorPrefix)},
      {"", "failed to decode Protobuf message: "},
      {"BQo=", "failed to decode Protobuf message: "},  // length 5, one byte follows
  };
  for (const Case& c : cases) {
    auto element = attestation_element("id", c.base64);
    ASSERT_FALSE(element.has_value()) << c.base64;
    EXPECT_TRUE(element.error().message.starts_with(c.expected_start)) << c.base64 << ": " << element.error().message;
    // The prefix comes from the compiler's header here, so this ties the message to that constant
    // and to the base64 decoder, not to a literal wording.
    if (c.expected_start == kAttestationDecodeErrorPrefix) {
      EXPECT_EQ(element.error().message,
                std::string(kAttestationDecodeErrorPrefix) + codec::base64_decode(c.base64).error().message);
    }
  }
}

}  // namespace
}  // namespace tamric::compiler
