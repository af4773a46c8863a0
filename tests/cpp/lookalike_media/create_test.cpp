// Creating lookalike rooms: features, consumed requirements and the compute
// payload of format v3; formats v0 to v2 pass their record through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/json.h"
#include "lookalike_media/compiler/create.h"
#include "lookalike_media/fixtures.h"

namespace tamric::lookalike_media {
namespace lookalike_media_create_test {
namespace {

using namespace test;

// The created room, read back as JSON values for a look inside.
json::Value create(const std::string& version, const std::string& payload) {
  // The payload is tagged twice: the outer "v3" picks the room format, the inner version picks the
  // compute version the room is created for.
  auto text = compiler::create_lookalike_media_data_room_serialized(versioned("v3", versioned(version, payload)));
  EXPECT_TRUE(text.has_value()) << text.error().message;
  // A failed creation is already recorded by the expectation above. Returning a default value
  // keeps `*text` from being dereferenced when there is none.
  if (!text.has_value()) return {};
  auto value = json::parse_value(*text);
  // The room is an object with one member, its version tag, and this strips it. Callers then find
  // features, consumed requirements and compute payload by position, as members 0, 1 and 2.
  return std::move(value).value().as_object()[0].value;
}

// Takes a room as `create` returns it and relies on the features being its first member. The order
// of the list is kept, so the tests below check order as well as content.
std::vector<std::string> features(const json::Value& room) {
  std::vector<std::string> out;
  for (const auto& f : room.as_object()[0].value.as_array()) out.push_back(f.as_string());
  return out;
}

const std::string kOff = R"({"enableRateLimitingOnPublishDataset":false})";
// Values are raw JSON text placed in the payload as they stand, so "true" becomes a boolean and a
// JSON string needs its own quotes. An empty value drops the member, while "null" keeps it with a
// null.
const Members kAllOn = {{"enableAuditLogRetrieval", "true"},
                        {"enableDevComputations", "true"},
                        {"enableDebugMode", "true"},
                        {"enableRateLimitingOnPublishDataset", "true"},
                        {"modelEvaluation", R"({"preScopeMerge":[],"postScopeMerge":[]})"}};

// Each row creates a format v3 room from a payload with some members changed and compares the
// whole feature list, so a missing, extra or reordered feature fails the row.
TEST(CreateLookalikeMedia, FeaturesByComputeVersion) {
  struct Row {
    std::string version;
    Members changes;
    std::vector<std::string> expected;
  };
  // The switch has to be set to false to lose the rate limiting feature, because leaving it out
  // turns the feature on. The base payload alone would therefore not show the shortest list.
  const Members off = {{"enableRateLimitingOnPublishDataset", "false"}};
  // The order here is the order expected in the room. Compute v1 and v2 share this list; v3 adds
  // one more entry at its end.
  const std::vector<std::string> seven = {"ENABLE_AUDIT_LOG_RETRIEVAL", "ENABLE_DEV_COMPUTATIONS",
                                          "ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET", "ENABLE_TIMER_REPORT",
                                          "ENABLE_MODEL_PERFORMANCE_EVALUATION", "ENABLE_DEBUG_MODE",
                                          "GENERATE_INSIGHTS_COMPUTATION"};
  std::vector<std::string> eight = seven;
  eight.push_back("NOISY_OUTPUTS");
  const std::vector<Row> rows = {
      {"v0", off, {"GENERATE_INSIGHTS_COMPUTATION"}},
      // Debug mode and model evaluation are not v0 members at all.
      {"v0", kAllOn, {"ENABLE_AUDIT_LOG_RETRIEVAL", "ENABLE_DEV_COMPUTATIONS",
                      "ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET", "GENERATE_INSIGHTS_COMPUTATION"}},
      {"v3", off, {"ENABLE_TIMER_REPORT", "GENERATE_INSIGHTS_COMPUTATION", "NOISY_OUTPUTS"}},
      {"v1", kAllOn, seven},
      {"v2", kAllOn, seven},
      {"v3", kAllOn, eight},
      // Rate limiting not given, or null, is on.
      {"v2", {}, {"ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET", "ENABLE_TIMER_REPORT", "GENERATE_INSIGHTS_COMPUTATION"}},
      {"v2", {{"enableRateLimitingOnPublishDataset", "null"}, {"modelEvaluation", "null"}},
       {"ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET", "ENABLE_TIMER_REPORT", "GENERATE_INSIGHTS_COMPUTATION"}},
  };
  // For example, v3 with only rate limiting off gives the timer report, insights and noisy
  // outputs, while v0 with the same change gives insights alone.
  for (const auto& row : rows) {
    EXPECT_EQ(features(create(row.version, create_payload(row.changes))), row.expected) << row.version;
  }
}

// Checks the second and third members of created rooms: what the room consumes, and the payload
// handed on to the computation. The hashing algorithm chosen in the request shows up in both.
TEST(CreateLookalikeMedia, ConsumedRequirementsAndComputePayload) {
  auto room = create("v1", create_payload({{"hashMatchingIdWith", R"("SHA256_HEX")"},
                                           {"rateLimitPublishDataNumPerWindow", "0"},
                                           {"enableRateLimitingOnPublishDataset", "false"}}));
  const auto& members = room.as_object();
  // The comparison is on written text, so the order of the requirements counts too. Format and
  // hashing end up as PROPERTY entries holding the payload's values, here EMAIL and SHA256_HEX.
  EXPECT_EQ(json::to_string(members[1].value),
            R"({"optional":[{"name":"DEMOGRAPHICS_DATA","details":{"type":"DATASET"}},)"
            R"({"name":"EMBEDDINGS_DATA","details":{"type":"DATASET"}},)"
            R"({"name":"MULTIPLE_MATCHING_ID","details":{"type":"SUPPORTED"}}],)"
            R"("required":[{"name":"MATCHING_DATA","details":{"type":"DATASET"}},)"
            R"({"name":"SEGMENTS_DATA","details":{"type":"DATASET"}},)"
            R"({"name":"MATCHING_DATA_USER_ID_FORMAT","details":{"type":"PROPERTY","value":"EMAIL"}},)"
            R"({"name":"MATCHING_DATA_USER_ID_HASHING_ALGORITHM","details":{"type":"PROPERTY","value":"SHA256_HEX"}}]})");
  // The payload keeps the format and hashing as given; rate limits are
  // stored with rate limiting off, a given 0 stays 0.
  const std::string expected_v1 =
      kComputeWrittenV1.substr(0, kComputeWrittenV1.find(R"("hashMatchingIdWith")")) +
      R"("hashMatchingIdWith":"SHA256_HEX",)" +
      kComputeWrittenV1.substr(kComputeWrittenV1.find(R"("modelEvaluation")"),
                               kComputeWrittenV1.rfind("10}") - kComputeWrittenV1.find(R"("modelEvaluation")")) +
      "0}";
  // The expected text is the v1 fixture with two cuts: the hashing member is replaced, and the
  // closing "10}" becomes "0}". The window is not given in the payload and so stays at the
  // fixture's 604800.
  EXPECT_EQ(json::to_string(members[2].value), versioned("v1", expected_v1));

  // This payload names no hashing algorithm, and only the window is changed, so the number per
  // window keeps its default.
  auto v0 = create("v0", create_payload({{"rateLimitPublishDataWindowSeconds", "60"}}));
  const auto& v0_members = v0.as_object();
  EXPECT_EQ(v0_members[1].value.as_object()[0].value.as_array().size(), 2u);  // no MULTIPLE_MATCHING_ID
  // Follows the fourth required entry to its details and then to their value. Without a hashing
  // algorithm the requirement still exists and reads UNHASHED, rather than being left out or null.
  EXPECT_EQ(v0_members[1].value.as_object()[1].value.as_array()[3].as_object()[1].value.as_object()[1].value
                .as_string(),
            "UNHASHED");
  // The expected payload is the v0 fixture with 604800 swapped for 60; the 6 added to the second
  // offset is the length of the replaced digits.
  EXPECT_EQ(json::to_string(v0_members[2].value),
            versioned("v0", kComputeWrittenV0.substr(0, kComputeWrittenV0.find("604800")) + "60" +
                                kComputeWrittenV0.substr(kComputeWrittenV0.find("604800") + 6)));

  // Model evaluation and the debug switch are carried into compute v1 to v3.
  auto v3 = create("v3", create_payload(kAllOn));
  // The payload is searched as text, so only the two members of interest and the opening are fixed
  // here. `rfind(prefix, 0) == 0` holds only when the text starts with the prefix.
  const std::string compute = json::to_string(v3.as_object()[2].value);
  EXPECT_NE(compute.find(R"("enableDebugMode":true)"), std::string::npos);
  EXPECT_NE(compute.find(R"("modelEvaluation":{"preScopeMerge":[],"postScopeMerge":[]})"), std::string::npos);
  EXPECT_EQ(compute.rfind(R"({"v3":{"id":"room-1")", 0), 0u);
}

// A flat room gets no features or requirements: it comes back under its own tag as the written
// record. The added dataPartnerEmails is not a member of the record and is gone from the result.
TEST(CreateLookalikeMedia, FlatFormatsPassTheRecordThrough) {
  for (const std::string version : {"v0", "v1", "v2"}) {
    auto created = compiler::create_lookalike_media_data_room_serialized(
        versioned(version, room_record({{"dataPartnerEmails", "[]"}})));
    ASSERT_TRUE(created.has_value()) << created.error().message;
    EXPECT_EQ(*created, versioned(version, kRoomWritten));
  }
}

// The message has to begin with the reader's own words, with nothing put before them. The column
// is left open since it depends on the length of the fixture payload.
TEST(CreateLookalikeMedia, ReaderFailuresAreTheWholeMessage) {
  auto created = compiler::create_lookalike_media_data_room_serialized(
      versioned("v3", versioned("v1", create_payload({{"enableDebugMode", ""}}))));
  ASSERT_FALSE(created.has_value());
  EXPECT_EQ(created.error().message.rfind("missing field `enableDebugMode` at line 1 column ", 0), 0u);
  // A tag with no payload gives a message without a position, so here the whole text can be
  // compared.
  auto bare = compiler::create_lookalike_media_data_room_serialized(R"("v3")");
  EXPECT_EQ(bare.error().message, "invalid type: unit variant, expected newtype variant");
}

// Reading a created room and writing it again must give the same text, which ties the creator's
// output to the document's reader and writer.
TEST(CreateLookalikeMedia, CreatedRoomsReadBack) {
  for (const std::string version : {"v0", "v1", "v2", "v3"}) {
    auto text = compiler::create_lookalike_media_data_room_serialized(
        versioned("v3", versioned(version, create_payload(kAllOn))));
    ASSERT_TRUE(text.has_value());
    auto room = LookalikeMediaDcr::from_json(*text);
    ASSERT_TRUE(room.has_value()) << room.error().display();
    EXPECT_EQ(room->to_json(), *text);
    // The compute payload must be recognised as the version asked for, not merely kept as an
    // unknown one. The digit after the "v" gives the index, so "v2" expects 2.
    EXPECT_EQ(std::get<LookalikeMediaDcrWrapper>(room->value).compute.known->version_index(),
              static_cast<std::size_t>(version[1] - '0'));
  }
}

}  // namespace
}  // namespace lookalike_media_create_test
}  // namespace tamric::lookalike_media
