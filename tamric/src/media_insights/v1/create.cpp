/*
 * Turns a creation request into a room in two steps: the request's switches become feature flags
 * and consumed requirements, then its remaining members move into the compute payload. The first
 * step takes the format version as an argument, so later formats can share it and add a payload of
 * their own.
 */
#include "media_insights/v1/create.h"

#include <utility>

#include "media_common/consumed_data.h"
#include "media_common/request_members.h"
#include "media_insights/v0/create.h"

namespace tamric::media_insights::v1 {

v0::CreationSwitches creation_switches(const CreateMediaInsightsMembers& request) {
  v0::CreationSwitches switches;
  switches.lookalike = request.enable_lookalike;
  switches.insights = request.enable_insights;
  switches.retargeting = request.enable_retargeting;
  switches.hide_absolute_values_from_insights = request.hide_absolute_values_from_insights;
  // Rate limiting is on unless the request says false, while the audience download below is off
  // unless it says true.
  switches.rate_limiting_on_publish_dataset = request.enable_rate_limiting_on_publish_dataset.value_or(true);
  // The flag records only that settings were given, not what they hold.
  switches.model_evaluation = request.model_evaluation.has_value();
  switches.debug_mode = request.enable_debug_mode;
  switches.data_partner = request.enable_data_partner;
  switches.advertiser_audience_download = request.enable_advertiser_audience_download.value_or(false);
  return switches;
}

Result<MediaInsightsDcr> create_room(const CreateMediaInsightsMembers& request, const v0::CreationSwitches& switches,
                                     std::size_t version) {
  MediaInsightsDcr room;
  auto& inner = room.inner();
  inner.features = v0::creation_features(switches, version);
  // Data partners add no requirement.
  inner.consumes = TRY(media_common::consumed_data_requirements(request.enable_insights, request.enable_lookalike,
                                                                request.matching_id_format,
                                                                request.hash_matching_id_with));
  return room;
}

Result<MediaInsightsDcr> create_dcr(CreateMediaInsightsV1 request) {
  // Runs before the members are moved out below, because it reads the request's switches and
  // matching-id settings. A failure returns here, before a payload exists.
  auto room = TRY(create_room(request, creation_switches(request), 1));
  MediaInsightsComputeV1 compute;
  media_common::move_request_members(request, compute);
  room.inner().compute.known = MediaInsightsCompute{std::move(compute)};
  return room;
}

}  // namespace tamric::media_insights::v1
