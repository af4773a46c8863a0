// Creating v0 rooms: feature flags, consumed requirements and the payload.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media_insights/data_room/operations.h"
#include "media_insights/fixtures.h"

namespace tamric::media_insights {
namespace media_insights_create_test {
namespace {

using namespace test;

Result<MediaInsightsDcr> create(const Members& changes) {
  auto request = CreateMediaInsights::from_json(versioned("v0", create_request_v0(changes)));
  if (!request.has_value()) return CompileError(request.error().display());
  return data_room::create_dcr(std::move(*request));
}

std::string has(const std::string& name, const std::string& details) {
  return R"({"has":{"name":")" + name + R"(","details":)" + details + "}}";
}
const std::string kDataset = R"({"type":"DATASET"})";
std::string property(const std::string& value) { return R"({"type":"PROPERTY","value":")" + value + "\"}"; }

const std::string kMatching = has("MATCHING_DATA", kDataset);
const std::string kSegments = has("SEGMENTS_DATA", kDataset);
const std::string kSegmentsOrEmbeddings = R"({"or":[)" + kSegments + "," + has("EMBEDDINGS_DATA", kDataset) + "]}";
std::string format_flag(const std::string& format) { return has("MATCHING_DATA_USER_ID_FORMAT", property(format)); }
std::string hashing_flag(const std::string& hashing) {
  return has("MATCHING_DATA_USER_ID_HASHING_ALGORITHM", property(hashing));
}
const std::string kString = format_flag("STRING");
const std::string kUnhashed = hashing_flag("UNHASHED");
std::string all_of(const std::vector<std::string>& members) {
  std::string out = R"({"and":[)";
  for (std::size_t i = 0; i < members.size(); ++i) out += (i ? "," : "") + members[i];
  return out + "]}";
}

const std::string kOptional =
    R"([{"name":"DEMOGRAPHICS_DATA","details":{"type":"DATASET"}},{"name":"EMBEDDINGS_DATA","details":{"type":"DATASET"}},)"
    R"({"name":"SEGMENTS_DATA","details":{"type":"DATASET"}},{"name":"MULTIPLE_MATCHING_ID","details":{"type":"SUPPORTED"}}])";

TEST(MediaInsightsCreateV0, FeaturesAndRequirementsFollowTheSettings) {
  const std::string rate = "ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET";
  const std::string timer = "ENABLE_TIMER_REPORT";
  const std::string noisy = "NOISY_OUTPUTS";
  const std::string evaluation = "ENABLE_MODEL_PERFORMANCE_EVALUATION";
  const struct {
    Members changes;
    std::vector<std::string> features;
    std::string required;
  } cases[] = {
      {{}, {rate, timer, noisy}, all_of({kMatching, kString, kUnhashed})},
      {{{"enableRateLimitingOnPublishDataset", "false"}}, {timer, noisy}, all_of({kMatching, kString, kUnhashed})},
      {{{"enableRateLimitingOnPublishDataset", "true"}}, {rate, timer, noisy}, all_of({kMatching, kString, kUnhashed})},
      {{{"enableRateLimitingOnPublishDataset", "null"}}, {rate, timer, noisy}, all_of({kMatching, kString, kUnhashed})},
      // Model evaluation sets its flag whatever its lists hold; null is absence.
      {{{"modelEvaluation", R"({"preScopeMerge":[],"postScopeMerge":[]})"}},
       {rate, evaluation, timer, noisy},
       all_of({kMatching, kString, kUnhashed})},
      {{{"modelEvaluation", "null"}}, {rate, timer, noisy}, all_of({kMatching, kString, kUnhashed})},
      {{{"enableInsights", "true"}}, {"ENABLE_INSIGHTS", rate, timer, noisy},
       all_of({kMatching, kSegments, kString, kUnhashed})},
      {{{"enableLookalike", "true"}}, {"ENABLE_LOOKALIKE", rate, timer, noisy},
       all_of({kMatching, kSegmentsOrEmbeddings, kString, kUnhashed})},
      // Everything on: "SEGMENTS_DATA" is named twice.
      {{{"enableDebugMode", "true"},
        {"enableInsights", "true"},
        {"enableLookalike", "true"},
        {"enableRetargeting", "true"},
        {"modelEvaluation", R"({"preScopeMerge":["ROC_CURVE"],"postScopeMerge":[]})"}},
       {"ENABLE_LOOKALIKE", "ENABLE_INSIGHTS", "ENABLE_RETARGETING", rate, evaluation, "ENABLE_DEBUG_MODE", timer, noisy},
       all_of({kMatching, kSegments, kSegmentsOrEmbeddings, kString, kUnhashed})},
      {{{"enableDebugMode", "true"}, {"enableRetargeting", "true"}, {"enableRateLimitingOnPublishDataset", "false"}},
       {"ENABLE_RETARGETING", "ENABLE_DEBUG_MODE", timer, noisy},
       all_of({kMatching, kString, kUnhashed})},
      {{{"hashMatchingIdWith", R"("SHA256_HEX")"}}, {rate, timer, noisy},
       all_of({kMatching, kString, hashing_flag("SHA256_HEX")})},
      {{{"hashMatchingIdWith", "null"}}, {rate, timer, noisy}, all_of({kMatching, kString, kUnhashed})},
      {{{"matchingIdFormat", R"("HASH_SHA256_HEX")"}}, {rate, timer, noisy},
       all_of({kMatching, format_flag("HASH_SHA256_HEX"), kUnhashed})},
      {{{"matchingIdFormat", R"({"PHONE_NUMBER_E164":null})"}}, {rate, timer, noisy},
       all_of({kMatching, format_flag("PHONE_NUMBER_E164"), kUnhashed})},
  };
  for (const auto& c : cases) {
    const std::string request = create_request_v0(c.changes);
    auto room = create(c.changes);
    ASSERT_TRUE(room.has_value()) << request << ": " << room.error().message;
    EXPECT_EQ(room->inner().features, c.features) << request;
    EXPECT_EQ(json::to_string(room->inner().consumes), R"({"optional":)" + kOptional + R"(,"required":)" + c.required + "}")
        << request;
  }
}

TEST(MediaInsightsCreateV0, PayloadTakesTheRequestsMembers) {
  auto room = create({{"observerEmails", R"(["o@x","pub@x"])"},
                      {"agencyEmails", "[]"},
                      {"hashMatchingIdWith", R"("SHA256_HEX")"},
                      {"modelEvaluation", R"({"preScopeMerge":[],"postScopeMerge":[]})"},
                      {"rateLimitPublishDataWindowSeconds", "0"},
                      {"rateLimitPublishDataNumPerWindow", "4294967295"},
                      {"enableDebugMode", "true"},
                      {"dataPartnerEmails", R"(["later@x"])"}});
  ASSERT_TRUE(room.has_value()) << room.error().message;
  const auto& compute = room->inner().compute;
  ASSERT_FALSE(compute.is_unknown());
  ASSERT_EQ(compute.known->version_index(), 0u);
  // The address in two roles passes: roles are checked when compiling.
  EXPECT_EQ(json::to_string(*compute.known),
            R"({"v0":{"id":"room-1","name":"Room","mainPublisherEmail":"pub@x","mainAdvertiserEmail":"adv@x",)"
            R"("publisherEmails":["pub@x"],"advertiserEmails":["adv@x"],"observerEmails":["o@x","pub@x"],)"
            R"("agencyEmails":[],"matchingIdFormat":"STRING","hashMatchingIdWith":"SHA256_HEX",)"
            R"("modelEvaluation":{"preScopeMerge":[],"postScopeMerge":[]},"authenticationRootCertificatePem":"pem",)"
            R"("driverEnclaveSpecification":)" + kDriver + R"(,"pythonEnclaveSpecification":)" + kPython +
            R"(,"rateLimitPublishDataWindowSeconds":0,"rateLimitPublishDataNumPerWindow":4294967295}})");

  for (const Members& defaults : {Members{}, Members{{"rateLimitPublishDataWindowSeconds", "null"},
                                                     {"rateLimitPublishDataNumPerWindow", "null"}}}) {
    auto plain = create(defaults);
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(json::to_string(*plain->inner().compute.known), versioned("v0", kWrittenV0));
  }
}

TEST(MediaInsightsCreateV0, ReadingTheRequest) {
  const struct {
    Members changes;
    std::string error;
  } cases[] = {
      {{{"rateLimitPublishDataWindowSeconds", "4294967296"}},
       "invalid value: integer `4294967296`, expected u32 at line 1 column 603"},
      {{{"rateLimitPublishDataNumPerWindow", "-1"}}, "invalid value: integer `-1`, expected u32 at line 1 column 594"},
      {{{"name", ""}, {"matchingIdFormat", ""}, {"enableInsights", ""}}, "missing field `name` at line 1 column 492"},
      {{{"enableInsights", "null"}}, "invalid type: null, expected a boolean at line 1 column 244"},
  };
  for (const auto& c : cases) {
    auto room = create(c.changes);
    ASSERT_FALSE(room.has_value()) << create_request_v0(c.changes);
    EXPECT_EQ(room.error().message, c.error) << create_request_v0(c.changes);
  }
  auto twice = create_request_v0();
  twice.insert(1, R"("enableDebugMode":true,)");
  auto read = CreateMediaInsights::from_json(versioned("v0", twice));
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error().message, "duplicate field `enableDebugMode`");
}

TEST(MediaInsightsCreateV0, ArrayFormAndRoundTrip) {
  const std::string array =
      R"(["room-1","Room","pub@x","adv@x",["pub@x"],["adv@x"],[],["agency@x"],false,true,false,false,null,false,)"
      R"(7,8,"pem",)" + kDriver + "," + kPython + R"(,"EMAIL",null])";
  auto request = CreateMediaInsights::from_json(versioned("v0", array));
  ASSERT_TRUE(request.has_value()) << request.error().display();
  auto again = CreateMediaInsights::from_json(request->to_json());
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(*again, *request);
  auto room = data_room::create_dcr(std::move(*request));
  ASSERT_TRUE(room.has_value());
  EXPECT_EQ(room->inner().features, (std::vector<std::string>{"ENABLE_INSIGHTS", "ENABLE_TIMER_REPORT", "NOISY_OUTPUTS"}));
  const auto& v0 = std::get<MediaInsightsComputeV0>(room->inner().compute.known->value);
  EXPECT_EQ(v0.rate_limit_publish_data_window_seconds, 7u);
  EXPECT_EQ(v0.rate_limit_publish_data_num_per_window, 8u);
  EXPECT_EQ(v0.matching_id_format, validation_config::FormatType::Email);
  // A created room, written and read again, is the same room.
  EXPECT_EQ(MediaInsightsDcr::from_json(room->to_json()).value(), *room);
}

}  // namespace
}  // namespace media_insights_create_test
}  // namespace tamric::media_insights
