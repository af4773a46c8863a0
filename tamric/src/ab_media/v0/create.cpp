#include "ab_media/v0/create.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "feature/flags.h"
#include "media_common/consumed_data.h"
#include "media_common/request_members.h"

namespace tamric::ab_media::v0 {
namespace {

template <std::size_t V>
std::vector<std::string> features_of(const CreateAbMediaOf<V>& request) {
  std::vector<std::string> features;
  auto add_if = [&](bool condition, std::string_view flag) {
    if (condition) features.emplace_back(flag);
  };
  add_if(request.enable_lookalike_audiences, feature::kEnableLookalikeAudiences);
  add_if(request.enable_insights, feature::kEnableInsights);
  add_if(request.enable_remarketing, feature::kEnableRemarketing);
  // Not given counts as on: only an explicit false turns rate limiting off.
  add_if(request.enable_rate_limiting_on_publish_dataset.value_or(true),
         feature::kEnableRateLimitingOnPublishDataset);
  // The switch names insights, the flag audience sizes.
  add_if(request.enable_hide_absolute_values_from_insights, feature::kEnableHideAbsoluteAudienceSizes);
  // Set whatever the evaluation lists hold.
  add_if(request.model_evaluation.has_value(), feature::kEnableModelPerformanceEvaluation);
  add_if(request.enable_debug_mode, feature::kEnableDebugMode);
  add_if(request.enable_data_partner, feature::kEnableDataPartner);
  // Set in every room; the v0 and v1 compilers never test them.
  add_if(true, feature::kEnableTimerReport);
  add_if(true, feature::kEnableExcludeSeedAudience);
  // Not given counts as off.
  add_if(request.enable_advertiser_audience_download.value_or(false), feature::kEnableAdvertiserAudienceDownload);
  add_if(request.enable_rule_based_audiences, feature::kEnableRuleBasedAudiences);
  return features;
}

}  // namespace

template <std::size_t V>
Result<AbMediaDcrInner> create_dcr_of(CreateAbMediaOf<V> request) {
  AbMediaDcrInner room;
  room.features = features_of(request);
  room.consumes = TRY(media_common::consumed_data_requirements(request.enable_insights,
                                                               request.enable_lookalike_audiences,
                                                               request.matching_id_format,
                                                               request.hash_matching_id_with));
  AbMediaComputeOf<V> compute;
  media_common::move_request_members(request, compute);
  compute.data_partner_emails = std::move(request.data_partner_emails);
  room.compute.known = AbMediaCompute{std::move(compute)};
  return room;
}

template Result<AbMediaDcrInner> create_dcr_of<0>(CreateAbMediaOf<0>);
template Result<AbMediaDcrInner> create_dcr_of<1>(CreateAbMediaOf<1>);

Result<AbMediaDcrInner> create_dcr(CreateAbMediaV0 request) { return create_dcr_of(std::move(request)); }

}  // namespace tamric::ab_media::v0
