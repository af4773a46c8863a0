/*
 * Checks how a matching id's format and hashing algorithm become requirement flags. Each is turned
 * into a property flag with a fixed name, and the legacy lookalike requirements combine both flags
 * with a set of dataset flags.
 */
#include <gtest/gtest.h>

#include "feature/matching_id.h"

namespace tamric::feature {
namespace feature_matching_id_test {
namespace {

using validation_config::FormatType;
using validation_config::HashingAlgorithm;

TEST(MatchingIdFlags, FormatFlagCarriesTheFormatName) {
  const struct {
    FormatType format;
    const char* name;
  } cases[] = {{FormatType::String, "STRING"}, {FormatType::Email, "EMAIL"},
               {FormatType::PhoneNumberE164, "PHONE_NUMBER_E164"}, {FormatType::HashSha256Hex, "HASH_SHA256_HEX"}};
  for (const auto& c : cases) {
    auto flag = matching_id_format_requirement(c.format);
    // Stops before the dereference below; the format function returns a wrapper that can be
    // without a flag.
    ASSERT_TRUE(flag.has_value()) << c.name;
    EXPECT_EQ(*flag, RequirementFlag::property("MATCHING_DATA_USER_ID_FORMAT", c.name));
  }
}

TEST(MatchingIdFlags, HashingFlagIsShaOrUnhashed) {
  EXPECT_EQ(matching_id_hashing_requirement(HashingAlgorithm::Sha256Hex),
            RequirementFlag::property("MATCHING_DATA_USER_ID_HASHING_ALGORITHM", "SHA256_HEX"));
  // No algorithm still gives a flag, with the value UNHASHED, rather than leaving the requirement
  // out.
  EXPECT_EQ(matching_id_hashing_requirement(std::nullopt),
            RequirementFlag::property("MATCHING_DATA_USER_ID_HASHING_ALGORITHM", "UNHASHED"));
}

TEST(MatchingIdFlags, LegacyLookalikeRequirementsInOrder) {
  auto r = legacy_lookalike_requirements(FormatType::Email, HashingAlgorithm::Sha256Hex);
  ASSERT_TRUE(r.has_value());
  // The two property flags that end the required list are the same ones the single builders give
  // for Email and Sha256Hex. The demographics and embeddings datasets are optional.
  Requirements expected;
  expected.optional = {RequirementFlag::dataset("DEMOGRAPHICS_DATA"), RequirementFlag::dataset("EMBEDDINGS_DATA")};
  expected.required = {RequirementFlag::dataset("MATCHING_DATA"), RequirementFlag::dataset("SEGMENTS_DATA"),
                       RequirementFlag::property("MATCHING_DATA_USER_ID_FORMAT", "EMAIL"),
                       RequirementFlag::property("MATCHING_DATA_USER_ID_HASHING_ALGORITHM", "SHA256_HEX")};
  EXPECT_EQ(*r, expected);
}

}  // namespace
}  // namespace feature_matching_id_test
}  // namespace tamric::feature
