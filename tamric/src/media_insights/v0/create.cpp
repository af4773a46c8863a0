#include "media_insights/v0/create.h"

#include <utility>

#include "feature/flags.h"
#include "media_common/consumed_data.h"
#include "media_common/request_members.h"

namespace tamric::media_insights::v0 {
namespace {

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

}  // namespace

Result<MediaInsightsDcr> create_dcr(CreateMediaInsightsV0 request) {
  std::vector<std::string> features = features_of(request);
  auto consumes = media_common::consumed_data_requirements(request.enable_insights, request.enable_lookalike,
                                                           request.matching_id_format, request.hash_matching_id_with);
  if (!consumes.has_value()) return consumes.error();

  MediaInsightsComputeV0 compute;
  media_common::move_request_members(request, compute);

  MediaInsightsDcr room;
  auto& inner = room.inner();
  inner.features = std::move(features);
  inner.consumes = std::move(*consumes);
  inner.compute.known = MediaInsightsCompute{std::move(compute)};
  return room;
}

}  // namespace tamric::media_insights::v0
