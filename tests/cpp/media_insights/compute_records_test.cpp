// The compute payload records of every version, read from parsed values as
// the room document reads them, and written back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media_insights/data_room/dcr.h"
#include "media_insights/fixtures.h"

namespace tamric::media_insights {
namespace media_insights_compute_records_test {
namespace {

using namespace test;

// The written record, or "error: " and the value reader's message.
template <typename T>
std::string read_and_write(const std::string& text) {
  // Parsing to a value first means the record reader no longer knows text positions, so its
  // messages carry no line and column.
  auto parsed = json::parse_value(text);
  // A separate prefix keeps malformed test input from passing for an expected reader error.
  if (!parsed.has_value()) return "parse error: " + parsed.error().display();
  auto record = json::from_value<T>(*parsed);
  if (!record.has_value()) return "error: " + record.error().display();
  return json::to_string(*record);
}

struct Case {
  std::string input;
  std::string expected;
};

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not replaced again and the loop ends. The searched text must not be empty, since an empty one
// matches at every position. Text without a match comes back unchanged.
std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The seventeen-member shape, the same under every type name; "T" in the
// expected texts stands for the name.
template <typename T>
void check_shared_shape(const std::string& type_name) {
  const std::string written = kWrittenV2;
  // Derives an expected text from the default one by swapping a single member, so a case shows
  // only what it changes.
  auto with = [&](const std::string& from, const std::string& to) { return replace_all(written, from, to); };
  // The first fifteen of the seventeen members by position: the null after the agencies is the
  // data partner list, the two after "STRING" are the hashing and the model evaluation. The two
  // rate limits are missing from the end.
  const std::string array15 =
      R"(["room-1","Room","pub@x","adv@x",["pub@x"],["adv@x"],[],["agency@x"],null,"STRING",null,null,"pem",)" +
      kDriver + "," + kPython + "]";
  // A change with an empty value leaves the member out of the payload, while "null" writes a null.
  // Inserting at index 1 puts text right behind the opening brace. The limits are unsigned 32-bit:
  // 4294967295 is the largest that reads, 4294967296 and -1 are out of range, and 1.0 is refused
  // as a floating point number although it is whole. In array form, adding one element to the
  // fifteen sets the window and leaves the count at 10, while adding three gives length 18.
  // Cutting at the last ",{" removes the final object, leaving 14.
  const std::vector<Case> cases = {
      // Only the required members: none for the optional ones, default limits.
      {compute_payload(), written},
      {compute_payload({{"dataPartnerEmails", "null"}, {"hashMatchingIdWith", "null"}, {"modelEvaluation", "null"}}),
       written},
      // An empty list is a value, not absence.
      {compute_payload({{"dataPartnerEmails", "[]"}}), with("\"dataPartnerEmails\":null", "\"dataPartnerEmails\":[]")},
      {compute_payload({{"dataPartnerEmails", R"(["b@x","a@x","b@x"])"}}),
       with("\"dataPartnerEmails\":null", R"("dataPartnerEmails":["b@x","a@x","b@x"])")},
      {compute_payload({{"hashMatchingIdWith", R"({"SHA256_HEX":null})"}}),
       with("\"hashMatchingIdWith\":null", R"("hashMatchingIdWith":"SHA256_HEX")")},
      {compute_payload({{"modelEvaluation", R"({"preScopeMerge":["JACCARD"],"postScopeMerge":[]})"}}),
       with("\"modelEvaluation\":null", R"("modelEvaluation":{"preScopeMerge":["JACCARD"],"postScopeMerge":[]})")},
      {compute_payload({{"rateLimitPublishDataWindowSeconds", "0"}, {"rateLimitPublishDataNumPerWindow", "4294967295"}}),
       replace_all(with(":604800,", ":0,"), ":10}", ":4294967295}")},
      // Unknown members, a name differing in case among them, are dropped.
      {compute_payload({{"enableDebugMode", "true"}, {"Id", R"([1,{"x":null}])"}}), written},
      {compute_payload({{"id", ""}, {"Id", R"("room-1")"}}), "error: missing field `id`"},
      {compute_payload({{"name", ""}, {"matchingIdFormat", ""}}), "error: missing field `name`"},
      {"{}", "error: missing field `id`"},
      {compute_payload().insert(1, R"("modelEvaluation":null,)").insert(1, R"("modelEvaluation":null,)"),
       "error: duplicate field `modelEvaluation`"},
      // Unknown names may repeat.
      {compute_payload().insert(1, R"("x":1,"x":2,)"), written},
      // A mistyped value fails before a missing member is looked for.
      {compute_payload({{"observerEmails", "null"}, {"id", ""}}),
       "error: invalid type: null, expected a sequence"},
      {compute_payload({{"rateLimitPublishDataWindowSeconds", "null"}}), "error: invalid type: null, expected u32"},
      {compute_payload({{"rateLimitPublishDataNumPerWindow", "4294967296"}}),
       "error: invalid value: integer `4294967296`, expected u32"},
      {compute_payload({{"rateLimitPublishDataNumPerWindow", "-1"}}),
       "error: invalid value: integer `-1`, expected u32"},
      {compute_payload({{"rateLimitPublishDataNumPerWindow", "1.5"}}),
       "error: invalid type: floating point `1.5`, expected u32"},
      {compute_payload({{"rateLimitPublishDataNumPerWindow", "1.0"}}),
       "error: invalid type: floating point `1.0`, expected u32"},
      {compute_payload({{"rateLimitPublishDataNumPerWindow", R"("10")"}}),
       "error: invalid type: string \"10\", expected u32"},
      // The array form: the rate limits may be left off the end, nothing else.
      {array15, written},
      {array15.substr(0, array15.size() - 1) + ",1]", with(":604800,", ":1,")},
      {array15.substr(0, array15.rfind(",{")) + "]", "error: invalid length 14, expected struct T with 17 elements"},
      {"[]", "error: invalid length 0, expected struct T with 17 elements"},
      {array15.substr(0, array15.size() - 1) + ",1,2,3]", "error: invalid length 18, expected 17 elements in sequence"},
      {R"("room")", "error: invalid type: string \"room\", expected struct T"},
      {"null", "error: invalid type: null, expected struct T"},
  };
  for (const auto& c : cases) {
    // Only the struct messages hold "struct T", so the written records pass through the
    // replacement untouched.
    EXPECT_EQ(read_and_write<T>(c.input), replace_all(c.expected, "struct T", "struct " + type_name))
        << type_name << " <- " << c.input;
  }
}

// The four versions are separate types with one set of members; only the type name in the messages
// may differ.
TEST(MediaInsightsComputeRecords, SeventeenMemberShapeUnderEachName) {
  check_shared_shape<MediaInsightsComputeV2>("MediaInsightsComputeV2");
  check_shared_shape<MediaInsightsComputeV3>("MediaInsightsComputeV3");
  check_shared_shape<MediaInsightsComputeV4>("MediaInsightsComputeV4");
  check_shared_shape<MediaInsightsComputeV5>("MediaInsightsComputeV5");
}

template <typename T>
void check_sixteen_member_shape(const std::string& type_name) {
  // This shape lacks the data partner list, and the default limits are again 604800 and 10.
  const std::string written = kWrittenV0;
  // The first fourteen of the sixteen members. Without the data partner list, "STRING" follows the
  // agencies directly.
  const std::string array14 = R"(["room-1","Room","pub@x","adv@x",["pub@x"],["adv@x"],[],["agency@x"],"STRING",null,)"
                              R"(null,"pem",)" + kDriver + "," + kPython + "]";
  // The array cases shift by one against the longer shape: fourteen elements plus three make 17,
  // one more than the record has, and cutting the last object leaves 13. With both agencyEmails
  // and name left out, name is the one reported because it is declared earlier. The count is
  // matched as ":10}" with the closing brace, as it is the last member.
  const std::vector<Case> cases = {
      {compute_payload(), written},
      // Members of other versions and of the creation request are skipped.
      {compute_payload({{"dataPartnerEmails", R"(["d@x"])"}, {"enableInsights", "true"}}), written},
      {compute_payload({{"hashMatchingIdWith", "null"}, {"modelEvaluation", "null"}}), written},
      {compute_payload({{"hashMatchingIdWith", R"("SHA256_HEX")"}}),
       replace_all(written, "\"hashMatchingIdWith\":null", R"("hashMatchingIdWith":"SHA256_HEX")")},
      {compute_payload({{"rateLimitPublishDataWindowSeconds", "0"}, {"rateLimitPublishDataNumPerWindow", "4294967295"}}),
       replace_all(replace_all(written, ":604800,", ":0,"), ":10}", ":4294967295}")},
      {compute_payload({{"rateLimitPublishDataWindowSeconds", "null"}}), "error: invalid type: null, expected u32"},
      {compute_payload({{"rateLimitPublishDataWindowSeconds", "4294967296"}}),
       "error: invalid value: integer `4294967296`, expected u32"},
      {compute_payload({{"agencyEmails", ""}, {"name", ""}}), "error: missing field `name`"},
      {array14, written},
      {array14.substr(0, array14.rfind(",{")) + "]", "error: invalid length 13, expected struct T with 16 elements"},
      {array14.substr(0, array14.size() - 1) + ",1,2,3]", "error: invalid length 17, expected 16 elements in sequence"},
      {"true", "error: invalid type: boolean `true`, expected struct T"},
  };
  for (const auto& c : cases) {
    // The input is printed with the type name, since the same table runs for two types.
    EXPECT_EQ(read_and_write<T>(c.input), replace_all(c.expected, "struct T", "struct " + type_name))
        << type_name << " <- " << c.input;
  }
}

// Both versions must give the same texts, so a member added to just one of them fails here.
TEST(MediaInsightsComputeRecords, SixteenMemberShapeOfV0AndV1) {
  check_sixteen_member_shape<MediaInsightsComputeV0>("MediaInsightsComputeV0");
  check_sixteen_member_shape<MediaInsightsComputeV1>("MediaInsightsComputeV1");
}

TEST(MediaInsightsComputeRecords, RecordsOfEqualMembersWriteTheSameText) {
  // The parsed payload is dereferenced unchecked, relying on the fixture being well-formed.
  auto v3 = json::from_value<MediaInsightsComputeV3>(*json::parse_value(compute_payload()));
  auto v4 = json::from_value<MediaInsightsComputeV4>(*json::parse_value(compute_payload()));
  // Both results are checked before either is dereferenced below.
  ASSERT_TRUE(v3.has_value() && v4.has_value());
  // The written text carries no type or version name; the version tag comes from the enclosing
  // union, as the creation tests show.
  EXPECT_EQ(json::to_string(*v3), json::to_string(*v4));
}

}  // namespace
}  // namespace media_insights_compute_records_test
}  // namespace tamric::media_insights
