// The room document and the versioned creation request as JSON.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media_insights/data_room/create_request.h"
#include "media_insights/data_room/dcr.h"
#include "media_insights/fixtures.h"

namespace tamric::media_insights {
namespace media_insights_dcr_test {
namespace {

using namespace test;

// Folds both outcomes into one string so a table row can expect either. The prefix keeps them
// apart: a written room starts with a brace, a failure with "error: ".
std::string round_trip(const std::string& text) {
  auto room = MediaInsightsDcr::from_json(text);
  if (!room.has_value()) return "error: " + room.error().display();
  return room->to_json();
}

// The prefix belongs to rows that go through round_trip. The CreateMediaInsights failures are
// compared with display() directly, so their expected text is the bare message.
struct Case {
  std::string input;
  std::string expected;  // written form, or "error: " + message
};

// Initialized at program start from the inline strings in fixtures.h, which works because those
// are defined earlier in this translation unit.
const std::string kV0 = versioned("v0", compute_payload());
const std::string kV0Written = versioned("v0", kWrittenV0);

TEST(MediaInsightsDcr, ComputeThatIsNoKnownPayloadReadsAsUnknown) {
  // An unknown compute keeps nothing of its input: {"v6":{}} is written back as null, exactly like
  // a compute that was null to begin with.
  const std::string unknown = room("null");
  // Every entry is well-formed JSON; malformed text is a different case and fails the whole room.
  // An empty value in the changes removes the member, so the "name" entry tests absence. An
  // explicit null for rateLimitPublishDataWindowSeconds also makes the payload unknown, although
  // leaving that member out is accepted and gives 604800.
  const std::vector<std::string> computes = {
      "null", "5", R"("v0")", "[]", "{}", R"({"v6":{}})", versioned("v6", compute_payload()),
      R"({"v0":{}})", R"({"V0":)" + compute_payload() + "}",
      // Two version members, and a payload lacking a member or mistyped.
      R"({"v0":)" + compute_payload() + R"(,"v1":)" + compute_payload() + "}",
      versioned("v0", compute_payload({{"name", ""}})),
      versioned("v2", compute_payload({{"observerEmails", "null"}})),
      versioned("v0", compute_payload({{"rateLimitPublishDataWindowSeconds", "null"}})),
  };
  for (const auto& compute : computes) {
    auto read = MediaInsightsDcr::from_json(room(compute));
    // The streamed message is evaluated only when the assertion fails, so error() is not called on
    // a successful read.
    ASSERT_TRUE(read.has_value()) << compute << ": " << read.error().display();
    EXPECT_TRUE(read->inner().compute.is_unknown()) << compute;
    EXPECT_EQ(read->to_json(), unknown) << compute;
  }
}

TEST(MediaInsightsDcr, KnownPayloadsOfEveryVersion) {
  // Row order matters, because the loop index doubles as the expected version index. The payloads
  // omit the optional members, so the written side shows what fills them: null, or 604800 and 10
  // for the rate limits. From v2 on, a null dataPartnerEmails is written too.
  const std::vector<Case> cases = {
      {room(kV0), room(kV0Written)},
      {room(versioned("v1", compute_payload())), room(versioned("v1", kWrittenV0))},
      {room(versioned("v2", compute_payload())), room(versioned("v2", kWrittenV2))},
      {room(versioned("v3", compute_payload())), room(versioned("v3", kWrittenV2))},
      {room(versioned("v4", compute_payload())), room(versioned("v4", kWrittenV2))},
      {room(versioned("v5", compute_payload())), room(versioned("v5", kWrittenV2))},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(round_trip(cases[i].input), cases[i].expected);
    auto read = MediaInsightsDcr::from_json(cases[i].input);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->inner().compute.known->version_index(), i);
    // What is written reads back equal.
    EXPECT_EQ(MediaInsightsDcr::from_json(read->to_json()).value(), *read);
  }
}

TEST(MediaInsightsDcr, DocumentShape) {
  const std::string consumes_written =
      R"({"optional":[{"name":"SEGMENTS_DATA","details":{"type":"DATASET"}}],)"
      R"("required":{"has":{"name":"MATCHING_DATA","details":{"type":"DATASET"}}}})";
  // Uses the written compute rather than kV0, since the output spells out the optional members
  // that the input left out.
  const std::string inner_written = R"({"features":["ENABLE_INSIGHTS"],"consumes":)" + consumes_written +
                                    R"(,"compute":)" + kV0Written + "}";
  // Columns count from 1. A missing field is reported at the closing brace of its object: in
  // {"v0":{"compute":null}} that is column 22. A duplicate is reported at the end of the second
  // key, and a wrong type at the end of the value. The array form takes features, consumes and
  // compute by position, so two elements are too few and a fourth is trailing. room("null") is 207
  // characters long, which puts the brace after the extra space at column 209.
  const std::vector<Case> cases = {
      // Members in any order, written in declaration order; unknown ones dropped.
      {R"({"v0":{"compute":)" + kV0 + R"(,"extra":[{"deep":[1,2]}],"features":["ENABLE_INSIGHTS"],"consumes":)" +
           kConsumes + "}}",
       R"({"v0":)" + inner_written + "}"},
      {R"( {"v0" : [["ENABLE_INSIGHTS"],)" + kConsumes + "," + kV0 + "] } \n", R"({"v0":)" + inner_written + "}"},
      // Feature flags as stored: order, repeats and case.
      {room("null", R"(["b","A","b","enable_insights"])"),
       R"({"v0":{"features":["b","A","b","enable_insights"],"consumes":)" + consumes_written + R"(,"compute":null}})"},
      {room("null", "[]", R"({"optional":[],"required":null})"),
       R"({"v0":{"features":[],"consumes":{"optional":[],"required":null},"compute":null}})"},
      {R"({"v0":{"compute":null}})", "error: missing field `features` at line 1 column 22"},
      {R"({"v0":{"features":[],"consumes":{"optional":[]}}})", "error: missing field `compute` at line 1 column 48"},
      {room("null", "null"), "error: invalid type: null, expected a sequence at line 1 column 22"},
      {R"({"v0":{"features":[],"features":[]}})", "error: duplicate field `features` at line 1 column 31"},
      {R"({"v0":[[],)" + kConsumes + "]}", "error: invalid length 2, expected struct MediaInsightsDcrInner with 3 elements at line 1 column 152"},
      {R"({"v0":[[],)" + kConsumes + ",null,1]}", "error: trailing characters at line 1 column 158"},
      {R"({"v0":"x"})", "error: invalid type: string \"x\", expected struct MediaInsightsDcrInner at line 1 column 9"},
      // The wrapper has the single version "v0".
      {R"({"v1":{}})", "error: unknown variant `v1`, expected `v0` at line 1 column 5"},
      {R"("v0")", "error: invalid type: unit variant, expected newtype variant at line 1 column 4"},
      {R"("v5")", "error: unknown variant `v5`, expected `v0` at line 1 column 4"},
      {room("null").insert(room("null").size() - 1, R"(,"v0":1)"), "error: expected value at line 1 column 207"},
      {room("null") + " {}", "error: trailing characters at line 1 column 209"},
      {"[]", "error: expected value at line 1 column 1"},
      // Malformed JSON inside "compute" fails the document.
      {room(R"({"v0":[1,}})"), "error: expected value at line 1 column 211"},
  };
  for (const auto& c : cases) EXPECT_EQ(round_trip(c.input), c.expected) << c.input;
}

TEST(MediaInsightsDcr, ByteInputMustHoldUtf8Strings) {
  // The byte 0xFF can never occur in UTF-8. Only the seven-character prefix is compared, which
  // leaves the wording of the message open.
  EXPECT_EQ(round_trip(room("null", "[\"\xff\"]")).substr(0, 7), "error: ");
  EXPECT_NE(round_trip(room("null", "[\"\xc3\xa9\"]")).find("[\"\xc3\xa9\"]"), std::string::npos);
}

// A record holding a room, as a publish request does.
struct Holder {
  std::string name;
  MediaInsightsDcr room;
  bool operator==(const Holder&) const = default;
};
// Members are written in the order listed here, so name comes before dataRoom even when the input
// has them reversed.
constexpr auto json_schema(json::Tag<Holder>) {
  return json::record("Holder", json::member("name", &Holder::name),
                      json::member_with("dataRoom", &Holder::room, MediaInsightsDcr::codec()));
}

TEST(MediaInsightsDcr, ReadAsAMemberOfAnotherRecord) {
  const std::string text = R"({"dataRoom":)" + room(kV0) + R"(,"name":"n"})";
  auto holder = json::from_str<Holder>(text);
  ASSERT_TRUE(holder.has_value()) << holder.error().display();
  EXPECT_EQ(json::to_string(*holder), R"({"name":"n","dataRoom":)" + room(kV0Written) + "}");
  // The same text read through a parsed value tree must give the same record as reading it
  // directly.
  auto from_value = json::from_value<Holder>(*json::parse_value(text));
  ASSERT_TRUE(from_value.has_value());
  EXPECT_EQ(*from_value, *holder);
  // The name member is missing as well, but reading stops at the bad tag first. Column 17 is the
  // end of "v1" counted from the start of the outer text, not of the nested room.
  auto bad = json::from_str<Holder>(R"({"dataRoom":{"v1":{}}})");
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().display(), "unknown variant `v1`, expected `v0` at line 1 column 17");
}

TEST(CreateMediaInsights, VersionTags) {
  auto v0 = CreateMediaInsights::from_json(versioned("v0", create_request_v0()));
  ASSERT_TRUE(v0.has_value()) << v0.error().display();
  EXPECT_EQ(v0->version_index(), 0u);
  auto v1 = CreateMediaInsights::from_json(versioned("v1", create_request_v1()));
  ASSERT_TRUE(v1.has_value()) << v1.error().display();
  EXPECT_EQ(v1->version_index(), 1u);
  auto v2 = CreateMediaInsights::from_json(versioned("v2", create_request_v2()));
  ASSERT_TRUE(v2.has_value()) << v2.error().display();
  EXPECT_EQ(v2->version_index(), 2u);
  // These three versions take the same payload, so the tag alone decides the index.
  for (std::size_t i = 3; i <= 5; ++i) {
    auto later = CreateMediaInsights::from_json(versioned("v" + std::to_string(i), create_request_v3()));
    ASSERT_TRUE(later.has_value()) << later.error().display();
    EXPECT_EQ(later->version_index(), i);
  }
  // Unlike a room's compute, a request with an unrecognized tag is an error, not an unknown value.
  // Tags are case-sensitive. In the "[1,]" row the integer is rejected as the first member, a
  // string, before the stray comma is reached.
  const std::vector<Case> failures = {
      {versioned("v6", "{}"),
       "unknown variant `v6`, expected one of `v0`, `v1`, `v2`, `v3`, `v4`, `v5` at line 1 column 5"},
      {versioned("V0", "{}"),
       "unknown variant `V0`, expected one of `v0`, `v1`, `v2`, `v3`, `v4`, `v5` at line 1 column 5"},
      {R"("v0")", "invalid type: unit variant, expected newtype variant at line 1 column 4"},
      {versioned("v3", "[1,]"), "invalid type: integer `1`, expected a string at line 1 column 8"},
      {versioned("v0", "{}"), "missing field `id` at line 1 column 8"},
  };
  for (const auto& c : failures) {
    auto read = CreateMediaInsights::from_json(c.input);
    ASSERT_FALSE(read.has_value()) << c.input;
    EXPECT_EQ(read.error().display(), c.expected) << c.input;
  }
}

}  // namespace
}  // namespace media_insights_dcr_test
}  // namespace tamric::media_insights
