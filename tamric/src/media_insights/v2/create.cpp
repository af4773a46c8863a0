/*
 * Creates a v2 room through v1's shared step with format version 2, then fills the v2 payload.
 */
#include "media_insights/v2/create.h"

#include <utility>

#include "media_common/request_members.h"

namespace tamric::media_insights::v2 {

Result<MediaInsightsDcr> create_dcr(CreateMediaInsightsV2 request) {
  auto room = TRY(v1::create_room(request, v1::creation_switches(request), 2));
  MediaInsightsComputeV2 compute;
  media_common::move_request_members(request, compute);
  // Moved as an optional, so a list that was not given stays distinct from an empty one.
  compute.data_partner_emails = std::move(request.data_partner_emails);
  room.inner().compute.known = MediaInsightsCompute{std::move(compute)};
  return room;
}

}  // namespace tamric::media_insights::v2
