/*
 * Creates a room of v3, v4 or v5 from its request: the switches are derived first, v1 makes the
 * room, and a payload of the matching version is then filled and stored in it.
 */
#include "media_insights/v3/create.h"

#include <utility>
#include <variant>

#include "media_common/request_members.h"

namespace tamric::media_insights::v3 {

template <std::size_t V>
Result<MediaInsightsDcr> create_dcr(CreateMediaInsightsOf<V> request) {
  v0::CreationSwitches switches = v1::creation_switches(request);
  switches.exclusion_targeting = request.enable_exclusion_targeting;
  auto room = TRY(v1::create_room(request, switches, V));
  // V doubles as the index into the payload variant, so reordering the alternatives would give a
  // room another version's payload.
  std::variant_alternative_t<V, decltype(MediaInsightsCompute::value)> compute;
  // Moving starts only now because the calls above still read the request.
  media_common::move_request_members(request, compute);
  compute.data_partner_emails = std::move(request.data_partner_emails);
  room.inner().compute.known = MediaInsightsCompute{std::move(compute)};
  return room;
}

template Result<MediaInsightsDcr> create_dcr<3>(CreateMediaInsightsV3);
template Result<MediaInsightsDcr> create_dcr<4>(CreateMediaInsightsV4);
template Result<MediaInsightsDcr> create_dcr<5>(CreateMediaInsightsV5);

}  // namespace tamric::media_insights::v3
