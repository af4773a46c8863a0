#include "media_insights/v0/create.h"

#include <utility>

#include "feature/flags.h"
#include "feature/matching_id.h"

namespace tamric::media_insights::v0 {
namespace {

using compatibility::ConsumerRequirements;
using compatibility::RequirementExpression;
using feature::RequirementFlag;

std::vector<std::string> features_of(const CreateMediaInsightsV0& request) {
  std::vector<std::string> features;
  auto add_if = [&](bool condition, std::string_view flag) {
    if (condition) features.emplace_back(flag);
  };
  add_if(request.enable_lookalike, feature::kEnableLookalike);
  add_if(request.enable_insights, feature::kEnableInsights);
  add_if(request.enable_retargeting, feature::kEnableRetargeting);
  // Not given counts as on: only an explicit false turns rate limiting off.
  add_if(request.enable_rate_limiting_on_publish_dataset.value_or(true),
         feature::kEnableRateLimitingOnPublishDataset);
  add_if(request.model_evaluation.has_value(), feature::kEnableModelPerformanceEvaluation);
  add_if(request.enable_debug_mode, feature::kEnableDebugMode);
  add_if(true, feature::kEnableTimerReport);
  add_if(true, feature::kNoisyOutputs);
  return features;
}

RequirementExpression has(RequirementFlag flag) { return RequirementExpression{std::move(flag)}; }

Result<ConsumerRequirements> consumed_data(const CreateMediaInsightsV0& request) {
  ConsumerRequirements consumes;
  consumes.optional = {RequirementFlag::dataset("DEMOGRAPHICS_DATA"), RequirementFlag::dataset("EMBEDDINGS_DATA"),
                       RequirementFlag::dataset("SEGMENTS_DATA"), RequirementFlag::supported("MULTIPLE_MATCHING_ID")};
  compatibility::And required;
  required.members.push_back(has(RequirementFlag::dataset("MATCHING_DATA")));
  if (request.enable_insights) required.members.push_back(has(RequirementFlag::dataset("SEGMENTS_DATA")));
  // With insights on as well, "SEGMENTS_DATA" is named twice; kept so.
  if (request.enable_lookalike) {
    required.members.push_back(RequirementExpression{compatibility::Or{
        {has(RequirementFlag::dataset("SEGMENTS_DATA")), has(RequirementFlag::dataset("EMBEDDINGS_DATA"))}}});
  }
  auto format = feature::matching_id_format_requirement(request.matching_id_format);
  if (!format.has_value()) return format.error();
  required.members.push_back(has(std::move(*format)));
  required.members.push_back(has(feature::matching_id_hashing_requirement(request.hash_matching_id_with)));
  consumes.required = RequirementExpression{std::move(required)};
  return consumes;
}

}  // namespace

Result<MediaInsightsDcr> create_dcr(CreateMediaInsightsV0 request) {
  std::vector<std::string> features = features_of(request);
  auto consumes = consumed_data(request);
  if (!consumes.has_value()) return consumes.error();

  MediaInsightsComputeV0 compute;
  compute.id = std::move(request.id);
  compute.name = std::move(request.name);
  compute.main_publisher_email = std::move(request.main_publisher_email);
  compute.main_advertiser_email = std::move(request.main_advertiser_email);
  compute.publisher_emails = std::move(request.publisher_emails);
  compute.advertiser_emails = std::move(request.advertiser_emails);
  compute.observer_emails = std::move(request.observer_emails);
  compute.agency_emails = std::move(request.agency_emails);
  compute.matching_id_format = request.matching_id_format;
  compute.hash_matching_id_with = request.hash_matching_id_with;
  compute.model_evaluation = std::move(request.model_evaluation);
  compute.authentication_root_certificate_pem = std::move(request.authentication_root_certificate_pem);
  compute.driver_enclave_specification = std::move(request.driver_enclave_specification);
  compute.python_enclave_specification = std::move(request.python_enclave_specification);
  compute.rate_limit_publish_data_window_seconds =
      request.rate_limit_publish_data_window_seconds.value_or(media_common::kDefaultRateLimitPublishDataWindowSeconds);
  compute.rate_limit_publish_data_num_per_window =
      request.rate_limit_publish_data_num_per_window.value_or(media_common::kDefaultRateLimitPublishDataNumPerWindow);

  MediaInsightsDcr room;
  auto& inner = room.inner();
  inner.features = std::move(features);
  inner.consumes = std::move(*consumes);
  inner.compute.known = MediaInsightsCompute{std::move(compute)};
  return room;
}

}  // namespace tamric::media_insights::v0
