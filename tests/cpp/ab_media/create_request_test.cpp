// The versioned creation request and the v0/v1 request records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ab_media/create_fixtures.h"
#include "ab_media/data_room/create_request.h"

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

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Positions count the 6 bytes of {"vN": before the payload.
std::string at(std::size_t column) { return " at line 1 column " + std::to_string(column + 6); }

TEST(CreateAbMediaV0, ReaderCasesUnderBothVersions) {
  const std::string request = create_request();
  const std::string without_name =
      R"({"matchingIdFormat":"STRING",)" + create_request({{"name", ""}, {"matchingIdFormat", ""}}).substr(1);
  const std::string other_case_id = create_request({{"id", ""}, {"Id", R"("room-1")"}});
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
  EXPECT_EQ(*from_array, from_object.value());
  const std::string short25 = create_array(25);
  EXPECT_EQ(read("v0", short25), "invalid length 25, expected struct CreateAbMediaV0 with 26 elements" +
                                     at(short25.size()));
  // Ending before "modelEvaluation" reads it as absent; the next member is the
  // one found missing.
  const std::string short16 = create_array(16);
  EXPECT_EQ(read("v1", short16), "invalid length 17, expected struct CreateAbMediaV1 with 26 elements" +
                                     at(short16.size()));
  EXPECT_EQ(read("v0", create_array(15)), "invalid length 15, expected struct CreateAbMediaV0 with 26 elements" +
                                              at(create_array(15).size()));
  EXPECT_EQ(read("v0", create_array(27)).substr(0, 19), "trailing characters");
}

TEST(CreateAbMedia, VersionsAndShapes) {
  for (std::size_t i = 2; i < 8; ++i) {
    // Later versions take any well-formed payload until their creation lands.
    auto later = CreateAbMedia::from_json(versioned("v" + std::to_string(i), R"([1,{"a":null}])"));
    ASSERT_TRUE(later.has_value());
    EXPECT_EQ(later->version_index(), i);
  }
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
