// Media insights rooms and creation requests from any bytes: a value or an
// error; every value read writes to text that reads back to it; creating,
// upgrading and the queries never fail on what they cannot refuse; only
// known payloads compile, and a v3 or v4 room exactly when its upgrade to v5
// does; every request read makes a room.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "driver/target.h"
#include "error.h"
#include "media_insights/data_room/operations.h"

namespace media_insights_documents_fuzz {

namespace {

using namespace tamric;
using namespace tamric::media_insights;

template <typename T>
void check_round_trip(const T& value, std::string_view what) {
  const std::string written = value.to_json();
  auto again = T::from_json(written);
  if (!again.has_value() || !(*again == value)) panic(std::string(what) + " does not read back: " + written);
}

void check_room(std::string_view text) {
  auto room = MediaInsightsDcr::from_json(text);
  if (!room.has_value()) return;
  check_round_trip(*room, "room");
  const bool unknown = room->inner().compute.is_unknown();
  auto compiled = data_room::compile_dcr(*room);
  if (compiled.has_value() && unknown) panic("a room compiled although its compute is unknown");
  auto upgraded = data_room::upgrade_media_insights_dcr_to_latest(*room);
  if (upgraded.has_value() == unknown) panic("the upgrade fails exactly for an unknown compute");
  if (upgraded.has_value()) {
    if (upgraded->inner().compute.known->version_index() != kLatestComputeVersion) panic("upgrade stopped early");
    if (upgraded->inner().features != room->inner().features || !(upgraded->inner().consumes == room->inner().consumes)) {
      panic("the upgrade changed features or requirements");
    }
    check_round_trip(*upgraded, "upgraded room");
    // v3 to v5 build one graph with the same checks.
    if (room->inner().compute.known->version_index() >= 3 &&
        data_room::compile_dcr(*upgraded).has_value() != compiled.has_value()) {
      panic("a room and its upgrade to v5 compile differently");
    }
  }
}

void check_creation(std::string_view text) {
  auto request = CreateMediaInsights::from_json(text);
  if (!request.has_value()) return;
  check_round_trip(*request, "creation request");
  const std::size_t version = request->version_index();
  auto room = data_room::create_dcr(std::move(*request));
  // Every format has a name, so a request read always makes a room.
  if (!room.has_value()) panic("creation failed for a request that reads");
  if (room->inner().compute.known->version_index() != version) panic("the room's compute is of another version");
  check_round_trip(*room, "created room");
}

}  // namespace

TAMRIC_FUZZ_TARGET(media_insights_documents_fuzz) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  check_room(text);
  check_creation(text);
  return 0;
}

}  // namespace media_insights_documents_fuzz
