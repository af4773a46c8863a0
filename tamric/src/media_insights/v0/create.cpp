/*
 * Turns a v0 creation request into an uncompiled room. The request's on/off settings are first
 * copied into CreationSwitches, which creation_features checks against a fixed table of flags and
 * versions to get the feature list. The consumed requirements are worked out next, and only then
 * are the remaining members moved into the compute payload. The table serves all six versions,
 * while create_dcr asks for version 0 only.
 */
#include "media_insights/v0/create.h"

#include <array>
#include <utility>

#include "feature/flags.h"
#include "media_common/consumed_data.h"
#include "media_common/request_members.h"

namespace tamric::media_insights::v0 {
namespace {

// One row per flag, in the order the rooms list them: the switch that sets
// it (none: every room of the version has it) and the versions that know it.
struct FlagRow {
  std::string_view flag;
  // A pointer to the member of CreationSwitches to test, so one loop can serve all rows without a
  // branch per flag.
  bool CreationSwitches::*when;
  // Indexed by version number, 0 first: {false, true, ...} means that version 0 does not know the
  // flag and version 1 does.
  std::array<bool, 6> in_version;
};

// Row order is output order, so moving a row changes the feature list of every version that has
// the flag.
constexpr std::array<FlagRow, 17> kFlags = {{
    {feature::kEnableLookalike, &CreationSwitches::lookalike, {true, true, true, true, true, true}},
    {feature::kEnableInsights, &CreationSwitches::insights, {true, true, true, true, true, true}},
    {feature::kEnableRetargeting, &CreationSwitches::retargeting, {true, true, true, true, true, true}},
    {feature::kHideAbsoluteValuesFromInsights, &CreationSwitches::hide_absolute_values_from_insights,
     {false, true, true, true, true, true}},
    {feature::kEnableRateLimitingOnPublishDataset, &CreationSwitches::rate_limiting_on_publish_dataset,
     {true, true, true, true, true, true}},
    {feature::kEnableModelPerformanceEvaluation, &CreationSwitches::model_evaluation,
     {true, true, true, true, true, true}},
    {feature::kEnableDebugMode, &CreationSwitches::debug_mode, {true, true, true, true, true, true}},
    {feature::kEnableDataPartner, &CreationSwitches::data_partner, {false, false, true, true, true, true}},
    // Set in every room of the versions that know them; no media insights
    // compiler tests them.
    {feature::kEnableTimerReport, nullptr, {true, true, true, true, true, true}},
    {feature::kNoisyOutputs, nullptr, {true, true, true, true, true, true}},
    {feature::kEnableExcludeSeedAudience, nullptr, {false, true, true, true, true, true}},
    {feature::kEnableBatchedXgbTraining, nullptr, {false, false, false, false, true, true}},
    {feature::kEnableUpdatedInsightsPrivacyPolicy, nullptr, {false, false, false, false, true, true}},
    {feature::kEnableAdvertiserAudienceDownload, &CreationSwitches::advertiser_audience_download,
     {false, false, true, true, true, true}},
    {feature::kEnableExclusionTargeting, &CreationSwitches::exclusion_targeting,
     {false, false, false, true, true, true}},
    {feature::kEnableExtendedLalQualityStats, nullptr, {false, false, false, true, true, true}},
    {feature::kFixedSeedAudienceSizeFilterBug, nullptr, {false, false, false, false, false, true}},
}};

}  // namespace

std::vector<std::string> creation_features(const CreationSwitches& switches, std::size_t version) {
  std::vector<std::string> features;
  for (const FlagRow& row : kFlags) {
    // The bound is tested before the index, so version 6 or above yields an empty list. For
    // version 0 with only insights on and rate limiting left at its default, the result is the
    // insights, rate limiting, timer report and noisy outputs flags, in that order.
    if (version < row.in_version.size() && row.in_version[version] &&
        (row.when == nullptr || switches.*row.when)) {
      features.emplace_back(row.flag);
    }
  }
  return features;
}

Result<MediaInsightsDcr> create_dcr(CreateMediaInsightsV0 request) {
  // Switches without a v0 request member keep their defaults; their rows are false for version 0
  // anyway.
  CreationSwitches switches;
  switches.lookalike = request.enable_lookalike;
  switches.insights = request.enable_insights;
  switches.retargeting = request.enable_retargeting;
  switches.rate_limiting_on_publish_dataset = request.enable_rate_limiting_on_publish_dataset.value_or(true);
  switches.model_evaluation = request.model_evaluation.has_value();
  switches.debug_mode = request.enable_debug_mode;
  std::vector<std::string> features = creation_features(switches, 0);
  // Reads the matching-id members, so it has to come before move_request_members takes the request
  // apart.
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
