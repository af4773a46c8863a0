// The versioned creation request and the request records of v0 to v7.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "ab_media/create_fixtures.h"
#include "ab_media/data_room/create_request.h"
#include "ab_media/v2/create_request.h"

namespace tamric::ab_media {
namespace ab_media_create_request_test {
namespace {

using namespace test;

// "ok" or the reader's message with its position, for the request under `tag`.
std::string read(const std::string& tag, const std::string& payload) {
  auto request = CreateAbMedia::from_json(versioned(tag, payload));
  return request.has_value() ? "ok" : request.error().display();
}

struct Case {
  std::string payload;
  std::string expected;  // "ok" or the message; "T" stands for the record name
};

// The search goes on behind the inserted text, so a replacement that contains from is not replaced
// again. from must not be empty, or the loop would not end.
std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Positions count the 6 bytes of {"vN": before the payload.
std::string at(std::size_t column) { return " at line 1 column " + std::to_string(column + 6); }

// The position in a message tells how far the reader had come: a duplicate is reported at the end
// of the second key (column 45 = 1 + 19 + 1 + 4 + 1 + 19), before its value is read, and a missing
// member only at the closing brace. In the "x" case the syntax error inside a skipped member, at
// column 18, wins over the later duplicate "id".
TEST(CreateAbMediaV0, ReaderCasesUnderBothVersions) {
  const std::string request = create_request();
  // An empty value leaves the member out. "matchingIdFormat" is moved to the front by cutting the
  // opening brace with substr(1), so the input order differs from the declaration order while
  // "name" is missing.
  const std::string without_name =
      R"({"matchingIdFormat":"STRING",)" + create_request({{"name", ""}, {"matchingIdFormat", ""}}).substr(1);
  // "Id" is a different member from "id", so it counts as unknown and the required one stays
  // missing.
  const std::string other_case_id = create_request({{"id", ""}, {"Id", R"("room-1")"}});
  // The position expected for this text is found with find, a 0-based offset; adding 4 gives the
  // 1-based column of the last letter of null.
  const std::string null_switch = create_request({{"enableDebugMode", "null"}});
  const std::vector<Case> cases = {
      {request, "ok"},
      {"{}", "missing field `id`" + at(2)},
      // Declaration order decides which missing member is named.
      {without_name, "missing field `name`" + at(without_name.size())},
      {create_request({{"dataPartnerEmails", "null"}, {"modelEvaluation", "null"},
                       {"enableRateLimitingOnPublishDataset", "null"}, {"rateLimitPublishDataWindowSeconds", "null"},
                       {"rateLimitPublishDataNumPerWindow", "null"}, {"enableAdvertiserAudienceDownload", "null"},
                       {"hashMatchingIdWith", "null"}}),
       "ok"},
      {R"({"dataPartnerEmails":null,"dataPartnerEmails":[],)" + request.substr(1),
       "duplicate field `dataPartnerEmails`" + at(45)},
      {R"({"id":"a","id":5,)" + request.substr(1), "duplicate field `id`" + at(14)},
      {R"({"id":"a","x":[1,],"id":5})", "expected value" + at(18)},
      // Other members, later versions' included, are skipped whatever they hold.
      {create_request({{"enableDropInvalidRows", R"({"a":[true]})"}, {"Id", "1"}}), "ok"},
      {other_case_id, "missing field `id`" + at(other_case_id.size())},
      {create_request({{"rateLimitPublishDataWindowSeconds", "4294967295"}}), "ok"},
      {null_switch, "invalid type: null, expected a boolean" + at(null_switch.find("null") + 4)},
  };
  for (const std::string tag : {"v0", "v1"}) {
    const std::string name = tag == "v0" ? "CreateAbMediaV0" : "CreateAbMediaV1";
    for (const auto& c : cases) {
      EXPECT_EQ(read(tag, c.payload), replace_all(c.expected, "struct T", "struct " + name)) << tag << " " << c.payload;
    }
  }
}

// Only the start of the message is compared, since the column depends on where the member stands.
// 6e1 equals 60 but is read as a floating point number because of its exponent, so it is refused
// as a type, while 4294967296 is refused as a value beyond 32 bits.
TEST(CreateAbMediaV0, RateLimitValues) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"4294967296", "invalid value: integer `4294967296`, expected u32"},
      {"-1", "invalid value: integer `-1`, expected u32"},
      {"60.5", "invalid type: floating point `60.5`, expected u32"},
      {"6e1", "invalid type: floating point `60.0`, expected u32"},
      {R"("60")", "invalid type: string \"60\", expected u32"},
  };
  for (const auto& [value, message] : cases) {
    const std::string text = read("v0", create_request({{"rateLimitPublishDataWindowSeconds", value}}));
    EXPECT_EQ(text.substr(0, message.size()), message) << value;
  }
}

TEST(CreateAbMediaV0, ArrayForm) {
  auto from_array = CreateAbMedia::from_json(versioned("v1", create_array(26)));
  auto from_object = CreateAbMedia::from_json(versioned("v1", create_request()));
  ASSERT_TRUE(from_array.has_value()) << from_array.error().display();
  // The array writes the optional members as null and the object leaves them out, so equality also
  // shows that null and absent read the same.
  EXPECT_EQ(*from_array, from_object.value());
  // Only "hashMatchingIdWith" is cut off here; being optional does not save it, as the array must
  // write its null.
  const std::string short25 = create_array(25);
  EXPECT_EQ(read("v0", short25), "invalid length 25, expected struct CreateAbMediaV0 with 26 elements" +
                                     at(short25.size()));
  // Ending before "modelEvaluation" reads it as absent; the next member is the
  // one found missing.
  const std::string short16 = create_array(16);
  EXPECT_EQ(read("v1", short16), "invalid length 17, expected struct CreateAbMediaV1 with 26 elements" +
                                     at(short16.size()));
  // With 15 elements the required "enableRuleBasedAudiences" at index 15 is the first one missing,
  // so the reported length is the true one.
  EXPECT_EQ(read("v0", create_array(15)), "invalid length 15, expected struct CreateAbMediaV0 with 26 elements" +
                                              at(create_array(15).size()));
  // One element too many is not reported as a length error here, but as text left over after the
  // record.
  EXPECT_EQ(read("v0", create_array(27)).substr(0, 19), "trailing characters");
}

// One record under six names: every case runs under each.
const std::vector<std::string> kV2Tags = {"v2", "v3", "v4", "v5", "v6", "v7"};

// "v5" becomes "CreateAbMediaV5"; the tag must be a single letter followed by the number.
std::string record_name(const std::string& tag) { return "CreateAbMediaV" + tag.substr(1); }

TEST(CreateAbMediaV2, ReaderCasesUnderBothVersions) {
  const std::string request = create_request();
  const std::string without_name =
      R"({"matchingIdFormat":"STRING",)" + create_request({{"name", ""}, {"matchingIdFormat", ""}}).substr(1);
  const std::string other_case_id = create_request({{"id", ""}, {"ID", R"("room-1")"}});
  const std::string null_drop = create_request({{"enableDropInvalidRows", "null"}});
  // A map is refused before it is read, so the expected column is that of the colon in front of
  // it; null is refused only after its four letters.
  const std::string object_drop = create_request({{"enableDropInvalidRows", "{}"}});
  const std::vector<Case> cases = {
      {request, "ok"},
      {"{}", "missing field `id`" + at(2)},
      {without_name, "missing field `name`" + at(without_name.size())},
      {other_case_id, "missing field `id`" + at(other_case_id.size())},
      {R"({"name":"a","name":"a",)" + request.substr(1), "duplicate field `name`" + at(18)},
      {R"({"x":1,"x":2,"id ":3,)" + request.substr(1), "ok"},
      {create_request({{"enableDropInvalidRows", "false"}}), "ok"},
      // A switch with a default is still a boolean: null is no stand-in.
      {null_drop, "invalid type: null, expected a boolean" + at(null_drop.find("null") + 4)},
      {object_drop, "invalid type: map, expected a boolean" + at(object_drop.find(":{}") + 1)},
      {create_request({{"rateLimitPublishDataWindowSeconds", "0"}}), "ok"},
      {create_request({{"rateLimitPublishDataNumPerWindow", "4294967295"}}), "ok"},
      {R"("x")", "invalid type: string \"x\", expected struct T" + at(3)},
      {"true", "invalid type: boolean `true`, expected struct T" + at(4)},
  };
  for (const auto& tag : kV2Tags) {
    for (const auto& c : cases) {
      EXPECT_EQ(read(tag, c.payload), replace_all(c.expected, "struct T", "struct " + record_name(tag)))
          << tag << " " << c.payload;
    }
    for (const std::string value : {"4294967296", "-1"}) {
      const std::string text = read(tag, create_request({{"rateLimitPublishDataWindowSeconds", value}}));
      EXPECT_EQ(text.substr(0, 23), "invalid value: integer ") << value;
    }
  }
}

// A failed read is recorded and a default record returned, because gtest's ASSERT macros work only
// in functions returning void. The caller's further checks then still run on that default record.
v2::CreateAbMediaV2 read_v2(const std::string& payload) {
  auto request = CreateAbMedia::from_json(versioned("v2", payload));
  if (!request.has_value()) {
    ADD_FAILURE() << request.error().display();
    return {};
  }
  // std::get by index throws unless the request holds alternative 2, so this works only for the
  // "v2" tag used above.
  return std::get<2>(request->value);
}

TEST(CreateAbMediaV2, DefaultsAndNulls) {
  // The nineteen required members alone: dropping invalid rows is on, every
  // optional member absent.
  const auto bare = read_v2(create_request());
  EXPECT_TRUE(bare.enable_drop_invalid_rows);
  // An optional in a condition tests presence, not value, so even a present false or 0 would fail
  // here.
  EXPECT_FALSE(bare.data_partner_emails || bare.model_evaluation || bare.enable_rate_limiting_on_publish_dataset ||
               bare.rate_limit_publish_data_window_seconds || bare.rate_limit_publish_data_num_per_window ||
               bare.enable_advertiser_audience_download || bare.hash_matching_id_with);
  EXPECT_FALSE(read_v2(create_request({{"enableDropInvalidRows", "false"}})).enable_drop_invalid_rows);
  // Null for an optional member and the default spelled out must both give the same record as
  // leaving the members out.
  EXPECT_EQ(read_v2(create_request({{"dataPartnerEmails", "null"}, {"modelEvaluation", "null"},
                                    {"hashMatchingIdWith", "null"}, {"enableDropInvalidRows", "true"}})),
            bare);
  // Zero is a real value here and must not be taken for an absent one.
  EXPECT_EQ(read_v2(create_request({{"rateLimitPublishDataWindowSeconds", "0"}})).rate_limit_publish_data_window_seconds,
            0u);
  // Members in any order read the same.
  const std::string reversed = [] {
    Members members = required_create_members();
    std::reverse(members.begin(), members.end());
    return object_with(members, {});
  }();
  EXPECT_EQ(read_v2(reversed), bare);
}

TEST(CreateAbMediaV2, ArrayForm) {
  for (const auto& tag : kV2Tags) {
    const std::string expecting = "expected struct " + record_name(tag) + " with 27 elements";
    auto from_array = CreateAbMedia::from_json(versioned(tag, create_array(27, true)));
    // create_array holds false for "enableDropInvalidRows" while the default is true, so the
    // object has to say false for the two to be equal.
    auto from_object =
        CreateAbMedia::from_json(versioned(tag, create_request({{"enableDropInvalidRows", "false"}})));
    ASSERT_TRUE(from_array.has_value()) << from_array.error().display();
    EXPECT_EQ(*from_array, from_object.value());
    // Ending at "enableDropInvalidRows" or "modelEvaluation" takes their
    // defaults; the next member is the one found missing.
    for (const std::size_t count : {16, 17}) {
      const std::string short_array = create_array(count, true);
      // With 16 elements both defaults are used, with 17 only the second; the first failing index
      // is 18 either way.
      EXPECT_EQ(read(tag, short_array), "invalid length 18, " + expecting + at(short_array.size())) << count;
    }
    // These lengths stop right before a member that an array cannot leave out, so the reported
    // length equals the count. At 26 only the optional "hashMatchingIdWith" is missing.
    for (const std::size_t count : {0, 15, 18, 26}) {
      const std::string short_array = create_array(count, true);
      EXPECT_EQ(read(tag, short_array),
                "invalid length " + std::to_string(count) + ", " + expecting + at(short_array.size()));
    }
    EXPECT_EQ(read(tag, create_array(28, true)).substr(0, 19), "trailing characters");
    std::string trailing_comma = create_array(27, true);
    trailing_comma.insert(trailing_comma.size() - 1, ",");
    EXPECT_EQ(read(tag, trailing_comma).substr(0, 14), "trailing comma");
  }
}

TEST(CreateAbMediaV2, MemberMatcher) {
  // The matcher returns a member's place in declaration order, so moving a name in this list needs
  // the same move in the record; 27, one past the last index, stands for no match.
  const std::vector<std::string_view> names = {
      "id", "name", "mainPublisherEmail", "mainAdvertiserEmail", "publisherEmails", "advertiserEmails",
      "observerEmails", "agencyEmails", "dataPartnerEmails", "enableDebugMode", "enableInsights",
      "enableLookalikeAudiences", "enableRemarketing", "enableDataPartner", "enableHideAbsoluteValuesFromInsights",
      "enableRuleBasedAudiences", "enableDropInvalidRows", "modelEvaluation", "enableRateLimitingOnPublishDataset",
      "rateLimitPublishDataWindowSeconds", "rateLimitPublishDataNumPerWindow", "enableAdvertiserAudienceDownload",
      "authenticationRootCertificatePem", "driverEnclaveSpecification", "pythonEnclaveSpecification",
      "matchingIdFormat", "hashMatchingIdWith"};
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(v2::match_json_field(names[i]), i) << names[i];
  // Near misses: wrong case, added blanks, one letter too many or too few, and a bare prefix.
  for (const std::string_view other : {"", "ID", "Id", "id ", " id", "publisherEmail", "EnableDropInvalidRows",
                                       "enableDropInvalidRowss", "hashMatchingIdWit", "enable"}) {
    EXPECT_EQ(v2::match_json_field(other), 27u) << other;
  }
  // Keys are matched after their escapes are resolved.
  const std::string escaped = R"({"\u0069d":"room-1",)" + create_request({{"id", ""}}).substr(1);
  // The escape 0069 is the letter i, so the key reads as "id" and the request is complete.
  EXPECT_EQ(read("v3", escaped), "ok");
}

TEST(CreateAbMedia, VersionsAndShapes) {
  // One payload fits the eight versions, since it holds just the members that each of them
  // requires.
  for (std::size_t i = 0; i < 8; ++i) {
    auto request = CreateAbMedia::from_json(versioned("v" + std::to_string(i), create_request()));
    ASSERT_TRUE(request.has_value()) << i;
    EXPECT_EQ(request->version_index(), i);
  }
  // No version keeps a payload that is not its record.
  EXPECT_EQ(read("v6", R"([1,{"a":null}])"), "invalid type: integer `1`, expected a string" + at(2));
  // The case with trailing text adds 2 to the payload's size: one for the closing brace of the
  // wrapper, one for the first extra character. A version name without a payload fails without a
  // position, with or without blanks around it.
  const std::vector<std::pair<std::string, std::string>> failures = {
      {versioned("v8", "{}"),
       "unknown variant `v8`, expected one of `v0`, `v1`, `v2`, `v3`, `v4`, `v5`, `v6`, `v7` at line 1 column 5"},
      {R"("v0")", "invalid type: unit variant, expected newtype variant"},
      {R"( "v7" )", "invalid type: unit variant, expected newtype variant"},
      {versioned("v0", "null"), "invalid type: null, expected struct CreateAbMediaV0 at line 1 column 10"},
      {versioned("v1", R"("x")"), "invalid type: string \"x\", expected struct CreateAbMediaV1 at line 1 column 9"},
      {versioned("v0", create_request()) + "{}", "trailing characters" + at(create_request().size() + 2)},
      {"", "EOF while parsing a value at line 1 column 0"},
  };
  for (const auto& [text, message] : failures) {
    auto read_back = CreateAbMedia::from_json(text);
    ASSERT_FALSE(read_back.has_value()) << text;
    EXPECT_EQ(read_back.error().display(), message) << text;
  }
}

}  // namespace
}  // namespace ab_media_create_request_test
}  // namespace tamric::ab_media
