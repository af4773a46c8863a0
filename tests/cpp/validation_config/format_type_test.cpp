/*
 * Checks how two enumerations, FormatType and HashingAlgorithm, are read from JSON and written
 * back. Reading has two routes: from_str works on the text and reports errors with line and
 * column, while from_value works on a parsed value and has no position to give. Both accept a name
 * either as a string or as the single key of an object whose value is null, but they word some
 * refusals differently. Writing gives the string form. Messages are compared in full, so a change
 * of wording in the readers must be repeated here.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "json/json.h"
#include "validation_config/format_type.h"

namespace tamric::validation_config {
namespace validation_config_format_type_test {
namespace {

struct ErrorCase {
  std::string input;
  std::string message;  // with the position suffix
};

TEST(FormatType, ReadsBothFormsOfEveryName) {
  // The order matters: each index is compared with the enumerator's numeric value, so EMAIL must
  // be 3.
  const char* names[] = {"STRING", "INTEGER", "FLOAT", "EMAIL", "DATE_ISO8601", "PHONE_NUMBER_E164",
                         "HASH_SHA256_HEX"};
  for (int i = 0; i < 7; ++i) {
    std::string name = names[i];
    auto plain = json::from_str<FormatType>("\"" + name + "\"");
    // The spaces check that whitespace is accepted around each token of the object form.
    auto object = json::from_str<FormatType>(" { \"" + name + "\" : null } ");
    ASSERT_TRUE(plain.has_value()) << name;
    ASSERT_TRUE(object.has_value()) << name;
    EXPECT_EQ(static_cast<int>(*plain), i);
    EXPECT_EQ(*object, *plain);
    // The object form is accepted but not written back; output uses the plain string.
    EXPECT_EQ(json::to_string(*plain), "\"" + name + "\"");
    EXPECT_EQ(name_of(*plain), name);
  }
}

TEST(FormatType, RefusesOtherForms) {
  // Columns count from 1 and point at the character where reading stopped. The text "email" with
  // its quotes is seven characters, hence column 7, and in {"EMAIL":1} the digit is the tenth.
  // Empty input has read nothing, hence column 0.
  const ErrorCase cases[] = {
      {R"("email")",
       "unknown variant `email`, expected one of `STRING`, `INTEGER`, `FLOAT`, `EMAIL`, `DATE_ISO8601`, "
       "`PHONE_NUMBER_E164`, `HASH_SHA256_HEX` at line 1 column 7"},
      {R"({"EMAIL":1})", "invalid type: integer `1`, expected unit at line 1 column 10"},
      {R"({})", "expected value at line 1 column 2"},
      {R"({"EMAIL":null)", "EOF while parsing an object at line 1 column 13"},
      {R"({5:null})", "invalid type: integer `5`, expected variant identifier at line 1 column 2"},
      {"3", "expected value at line 1 column 1"},
      {"true", "expected value at line 1 column 1"},
      {"null", "expected value at line 1 column 1"},
      {"[]", "expected value at line 1 column 1"},
      {"", "EOF while parsing a value at line 1 column 0"},
  };
  for (const auto& c : cases) {
    auto r = json::from_str<FormatType>(c.input);
    ASSERT_FALSE(r.has_value()) << c.input;
    EXPECT_EQ(r.error().display(), c.message) << c.input;
  }
  // After the first entry the reader wants the closing brace, so a second key is refused. Only the
  // message is compared, without its position.
  EXPECT_EQ(json::from_str<FormatType>(R"({"EMAIL":null,"STRING":null})").error().message, "expected value");
}

TEST(FormatType, ReadsFromParsedValues) {
  struct Case {
    std::string input;
    std::string message;  // empty: reads as EMAIL
  };
  // The same inputs can fail differently here than from text: {} is refused as a map without a
  // single key, and 3 by its type, where from_str says only "expected value".
  const Case cases[] = {
      {R"("EMAIL")", ""},
      {R"({"EMAIL":null})", ""},
      {R"({"EMAIL":null,"STRING":null})", "invalid value: map, expected map with a single key"},
      {R"({})", "invalid value: map, expected map with a single key"},
      {"3", "invalid type: integer `3`, expected string or map"},
      {R"({"EMAIL":1})", "invalid type: integer `1`, expected unit"},
      {R"("Email")",
       "unknown variant `Email`, expected one of `STRING`, `INTEGER`, `FLOAT`, `EMAIL`, `DATE_ISO8601`, "
       "`PHONE_NUMBER_E164`, `HASH_SHA256_HEX`"},
  };
  for (const auto& c : cases) {
    // Every input must be valid JSON, so that a refusal comes from from_value and not from the
    // parser.
    auto value = json::parse_value(c.input);
    ASSERT_TRUE(value.has_value()) << c.input;
    auto r = json::from_value<FormatType>(*value);
    if (c.message.empty()) {
      ASSERT_TRUE(r.has_value()) << c.input;
      EXPECT_EQ(*r, FormatType::Email);
    } else {
      ASSERT_FALSE(r.has_value()) << c.input;
      EXPECT_EQ(r.error().display(), c.message) << c.input;
    }
  }
}

TEST(HashingAlgorithm, ReadsTheOneNameAndNullAsAbsent) {
  EXPECT_EQ(*json::from_str<HashingAlgorithm>(R"("SHA256_HEX")"), HashingAlgorithm::Sha256Hex);
  EXPECT_EQ(*json::from_str<HashingAlgorithm>(R"({"SHA256_HEX":null})"), HashingAlgorithm::Sha256Hex);
  // With a single possible name the message says "expected" and not "expected one of".
  EXPECT_EQ(json::from_str<HashingAlgorithm>(R"("SHA256")").error().display(),
            "unknown variant `SHA256`, expected `SHA256_HEX` at line 1 column 8");
  // There are two layers: value() opens the result of reading, and the optional inside is empty
  // for null. Without the optional, null is an error, as the FormatType cases show.
  EXPECT_EQ(json::from_str<std::optional<HashingAlgorithm>>("null").value(), std::nullopt);
  EXPECT_EQ(json::from_str<std::optional<HashingAlgorithm>>(R"("SHA256_HEX")").value(), HashingAlgorithm::Sha256Hex);
  // A null that breaks off is an error and must not pass for an absent value.
  EXPECT_EQ(json::from_str<std::optional<HashingAlgorithm>>("nul").error().display(),
            "EOF while parsing a value at line 1 column 3");

  auto parsed_null = json::parse_value("null");
  EXPECT_EQ(json::from_value<std::optional<HashingAlgorithm>>(*parsed_null).value(), std::nullopt);
}

TEST(FormatType, TextForms) {
  EXPECT_EQ(to_json_string(FormatType::Email), "\"EMAIL\"");
  // Five letters and two quotes.
  EXPECT_EQ(to_json_string(FormatType::Email).size(), 7u);
  // The value holds the bare name; quotes belong only to the written text.
  json::Value v = to_json_value(FormatType::Email);
  ASSERT_TRUE(v.is_string());
  EXPECT_EQ(v.as_string(), "EMAIL");
}

TEST(FormatType, MatchesNames) {
  EXPECT_EQ(*match_json_variant_format_type("DATE_ISO8601"), FormatType::DateIso8601);
  // Matching works on a name alone, so the message carries no position. Case counts: date and
  // sha256_hex are both refused.
  EXPECT_EQ(match_json_variant_format_type("date").error().display(),
            "unknown variant `date`, expected one of `STRING`, `INTEGER`, `FLOAT`, `EMAIL`, `DATE_ISO8601`, "
            "`PHONE_NUMBER_E164`, `HASH_SHA256_HEX`");
  EXPECT_EQ(*match_json_variant_hashing_algorithm("SHA256_HEX"), HashingAlgorithm::Sha256Hex);
  EXPECT_EQ(match_json_variant_hashing_algorithm("sha256_hex").error().display(),
            "unknown variant `sha256_hex`, expected `SHA256_HEX`");
}

TEST(HashingAlgorithm, OptionalFieldWriter) {
  std::string out = "{";
  // The flag marks the first field: true writes no comma, false puts one before the key. The
  // caller supplies the braces, and an absent value is written as null, not left out.
  to_json_optional_field(out, true, "hashWith", HashingAlgorithm::Sha256Hex);
  to_json_optional_field(out, false, "matchingIdHashingAlgorithm", std::nullopt);
  out += "}";
  EXPECT_EQ(out, R"({"hashWith":"SHA256_HEX","matchingIdHashingAlgorithm":null})");
}

}  // namespace
}  // namespace validation_config_format_type_test
}  // namespace tamric::validation_config
