// The AB media room document and its compute payloads of every version.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ab_media/data_room/dcr.h"
#include "media_insights/fixtures.h"  // the compute payload is the media rooms' shared record

namespace tamric::ab_media {
namespace ab_media_room_document_test {
namespace {

using media_insights::test::compute_payload;
using media_insights::test::kConsumes;
using media_insights::test::kWrittenV2;
using media_insights::test::room;
using media_insights::test::versioned;

std::string round_trip(const std::string& text) {
  auto read = AbMediaDcr::from_json(text);
  if (!read.has_value()) return "error: " + read.error().display();
  return read->to_json();
}

struct Case {
  std::string input;
  std::string expected;  // written form, or "error: " + message
};

const std::string kConsumesWritten = kConsumes;  // already in written form
const std::string kUntagged = "data did not match any variant of untagged enum AbMediaComputeOrUnknown";

// The untagged failure stands after the compute value, which the fixture's
// room places last: before the two closing braces.
std::string untagged_failure(const std::string& compute) {
  return "error: " + kUntagged + " at line 1 column " + std::to_string(room(compute).size() - 2);
}

TEST(AbMediaDcr, KnownPayloadsOfEveryVersionAndNull) {
  for (std::size_t i = 0; i < kComputeVersionCount; ++i) {
    const std::string tag = "v" + std::to_string(i);
    const std::string text = room(versioned(tag, compute_payload()));
    EXPECT_EQ(round_trip(text), room(versioned(tag, kWrittenV2))) << tag;
    auto read = AbMediaDcr::from_json(text);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->inner().compute.known->version_index(), i);
    EXPECT_EQ(AbMediaDcr::from_json(read->to_json()).value(), *read);
  }
  auto unknown = AbMediaDcr::from_json(room("null"));
  ASSERT_TRUE(unknown.has_value());
  EXPECT_TRUE(unknown->inner().compute.is_unknown());
  EXPECT_EQ(unknown->to_json(), room("null"));
}

TEST(AbMediaDcr, ComputeThatIsNeitherAPayloadNorNullFailsWithOneMessage) {
  const std::vector<std::string> computes = {
      versioned("v8", compute_payload()), R"("v7")", "{}", "[]", "5", "true",
      versioned("v7", compute_payload({{"name", ""}})),
      versioned("v0", compute_payload({{"rateLimitPublishDataWindowSeconds", "null"}})),
      versioned("V0", compute_payload()),
      R"({"v6":)" + compute_payload() + R"(,"v7":)" + compute_payload() + "}",
  };
  for (const auto& compute : computes) EXPECT_EQ(round_trip(room(compute)), untagged_failure(compute)) << compute;
  // Malformed JSON inside "compute" is the reader's own failure.
  EXPECT_EQ(round_trip(room(R"({"v0":[1,}})")), "error: expected value at line 1 column 211");
}

TEST(AbMediaDcr, DocumentShape) {
  const std::string v7 = versioned("v7", compute_payload());
  const std::string inner = R"({"features":["ENABLE_INSIGHTS"],"consumes":)" + kConsumesWritten +
                            R"(,"compute":)" + versioned("v7", kWrittenV2) + "}";
  const std::vector<Case> cases = {
      // Members in any order, unknown ones dropped; written in declaration order.
      {R"({"v0":{"compute":)" + v7 + R"(,"extra":{"a":[1]},"consumes":)" + kConsumes +
           R"(,"features":["ENABLE_INSIGHTS"]}})",
       R"({"v0":)" + inner + "}"},
      {R"({"v0":[["ENABLE_INSIGHTS"],)" + kConsumes + "," + v7 + "]}", R"({"v0":)" + inner + "}"},
      // Feature names are kept as they are: repeats, unknown names, case.
      {room("null", R"(["X","ENABLE_INSIGHTS","X","enable_insights"])"),
       room("null", R"(["X","ENABLE_INSIGHTS","X","enable_insights"])")},
      {room("null", "[]", R"({"optional":[],"required":null})"),
       room("null", "[]", R"({"optional":[],"required":null})")},
      {R"({"v0":[[],)" + kConsumes + "]}",
       "error: invalid length 2, expected struct AbMediaDcrInner with 3 elements at line 1 column 152"},
      {R"({"v0":{"features":[],"features":[]}})", "error: duplicate field `features` at line 1 column 31"},
      {R"({"v0":{"features":[],"consumes":)" + kConsumes + "}}",
       "error: missing field `compute` at line 1 column 174"},
      {R"({"v0":"x"})", "error: invalid type: string \"x\", expected struct AbMediaDcrInner at line 1 column 9"},
      {R"({"v1":{}})", "error: unknown variant `v1`, expected `v0` at line 1 column 5"},
      {R"({"v0":{"features":[],"consumes":{"optional":[]},"compute":null},"v0":1})",
       "error: expected value at line 1 column 64"},
      {room("null") + " {}", "error: trailing characters at line 1 column 209"},
      {"", "error: EOF while parsing a value at line 1 column 0"},
      // The bare tag alone has no position; the same message inside keeps it.
      {R"( "v0")", "error: invalid type: unit variant, expected newtype variant"},
      {R"("v3")", "error: unknown variant `v3`, expected `v0` at line 1 column 4"},
      {room("null", "[]", R"({"optional":[],"required":"has"})"),
       "error: invalid type: unit variant, expected newtype variant at line 1 column 63"},
  };
  for (const auto& c : cases) EXPECT_EQ(round_trip(c.input), c.expected) << c.input;
}

// The record's own texts, which the document drops, carry the version's name.
template <std::size_t V>
void check_record_names() {
  const std::string name(kComputeRecordNames[V]);
  auto read = [](const std::string& text) -> std::string {
    auto record = json::from_value<AbMediaComputeOf<V>>(*json::parse_value(text));
    return record.has_value() ? json::to_string(*record) : record.error().display();
  };
  EXPECT_EQ(read(compute_payload()), kWrittenV2);
  EXPECT_EQ(read("null"), "invalid type: null, expected struct " + name);
  EXPECT_EQ(read("[]"), "invalid length 0, expected struct " + name + " with 17 elements");
}

TEST(AbMediaComputeRecords, EveryVersionNamesItselfInReaderTexts) {
  [&]<std::size_t... V>(std::index_sequence<V...>) {
    (check_record_names<V>(), ...);
  }(std::make_index_sequence<kComputeVersionCount>{});
}

}  // namespace
}  // namespace ab_media_room_document_test
}  // namespace tamric::ab_media
