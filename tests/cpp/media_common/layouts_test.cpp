/*
 * Compares the validation configurations for users, segments, demographics and audiences tables
 * with the exact JSON they are written as. The builders return config values that json::to_string
 * turns into text, so column order, null rules and unique keys are fixed by one string per case.
 * The second test compares config values directly, to show which arguments change a layout and
 * which combinations come to the same one.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "json/json.h"
#include "media_common/layouts.h"

namespace tamric::media_common {
namespace media_common_layouts_test {
namespace {

constexpr auto kSha = HashingAlgorithm::Sha256Hex;

TEST(MediaLayouts, WrittenConfigurations) {
  struct Case {
    const char* label;
    ValidationConfigV0 config;
    std::string json;
  };
  // The unique keys refer to columns by zero-based position: [0,1] makes the pair the key, while
  // demographics uses [0], user_id alone, beside two nullable columns. A hashing algorithm
  // replaces the format of matching_id, so Email with kSha and HashSha256Hex without it give the
  // same text. Unkeyed audiences still write table, as an empty object.
  const Case cases[] = {
      {"users, email", users_validation_config(FormatType::Email, std::nullopt),
       R"({"columns":[{"name":"user_id","formatType":"STRING","allowNull":false},)"
       R"({"name":"matching_id","formatType":"EMAIL","allowNull":false}],)"
       R"("table":{"uniqueness":{"uniqueKeys":[{"columns":[0,1]}]}}})"},
      {"users, hashed email", users_validation_config(FormatType::Email, kSha),
       R"({"columns":[{"name":"user_id","formatType":"STRING","allowNull":false},)"
       R"({"name":"matching_id","formatType":"HASH_SHA256_HEX","allowNull":false}],)"
       R"("table":{"uniqueness":{"uniqueKeys":[{"columns":[0,1]}]}}})"},
      {"users, hash format", users_validation_config(FormatType::HashSha256Hex, std::nullopt),
       R"({"columns":[{"name":"user_id","formatType":"STRING","allowNull":false},)"
       R"({"name":"matching_id","formatType":"HASH_SHA256_HEX","allowNull":false}],)"
       R"("table":{"uniqueness":{"uniqueKeys":[{"columns":[0,1]}]}}})"},
      {"segments", segments_validation_config(),
       R"({"columns":[{"name":"user_id","formatType":"STRING","allowNull":false},)"
       R"({"name":"segment","formatType":"STRING","allowNull":false}],)"
       R"("table":{"uniqueness":{"uniqueKeys":[{"columns":[0,1]}]}}})"},
      {"demographics", demographics_validation_config(),
       R"({"columns":[{"name":"user_id","formatType":"STRING","allowNull":false},)"
       R"({"name":"age","formatType":"STRING","allowNull":true},)"
       R"({"name":"gender","formatType":"STRING","allowNull":true}],)"
       R"("table":{"uniqueness":{"uniqueKeys":[{"columns":[0]}]}}})"},
      {"audiences, unkeyed", audiences_validation_config(FormatType::PhoneNumberE164, std::nullopt, false),
       R"({"columns":[{"name":"matching_id","formatType":"PHONE_NUMBER_E164","allowNull":false},)"
       R"({"name":"audience_type","formatType":"STRING","allowNull":false}],"table":{}})"},
      {"audiences, keyed and hashed", audiences_validation_config(FormatType::String, kSha, true),
       R"({"columns":[{"name":"matching_id","formatType":"HASH_SHA256_HEX","allowNull":false},)"
       R"({"name":"audience_type","formatType":"STRING","allowNull":false}],)"
       R"("table":{"uniqueness":{"uniqueKeys":[{"columns":[0,1]}]}}})"},
  };
  for (const auto& c : cases) EXPECT_EQ(json::to_string(c.config), c.json) << c.label;
}

// Email with kSha comes to the effective format HashSha256Hex, so working that out first and
// passing no algorithm must match passing both. A builder that ignored its algorithm argument
// would keep EMAIL on one side and break the equality.
TEST(MediaLayouts, FormsDifferByFamilyVersion) {
  // AB media v1 takes the unkeyed audiences form, v2 the keyed one.
  EXPECT_NE(audiences_validation_config(FormatType::Email, std::nullopt, false),
            audiences_validation_config(FormatType::Email, std::nullopt, true));
  // An effective format passed without hashing gives the same layout.
  EXPECT_EQ(users_validation_config(FormatType::Email, kSha),
            users_validation_config(effective_matching_id_format(FormatType::Email, kSha), std::nullopt));
}

}  // namespace
}  // namespace media_common_layouts_test
}  // namespace tamric::media_common
