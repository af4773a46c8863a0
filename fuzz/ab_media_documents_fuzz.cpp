// AB media rooms from any bytes: a value or an error; every room read writes
// to a text that reads back to it and writes the same text again; the
// upgrade fails exactly for an Unknown compute and keeps features and
// requirements; the queries agree with the document.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ab_media/data_room/operations.h"
#include "driver/target.h"
#include "error.h"

namespace ab_media_documents_fuzz {

namespace {

using namespace tamric;
using namespace tamric::ab_media;

void check_text_round_trip(const AbMediaDcr& room, std::string_view what) {
  const std::string written = room.to_json();
  auto again = AbMediaDcr::from_json(written);
  if (!again.has_value() || !(*again == room) || again->to_json() != written) {
    panic(std::string(what) + " does not read back: " + written);
  }
}

}  // namespace

TAMRIC_FUZZ_TARGET(ab_media_documents_fuzz) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto room = AbMediaDcr::from_json(text);
  auto features = data_room::get_ab_media_dcr_features_serialized(text);
  auto requirements = data_room::get_ab_media_data_room_requirements_serialized(text);
  if (!room.has_value()) {
    if (features.has_value() || requirements.has_value()) panic("a query read a room the reader refused");
    return 0;
  }
  check_text_round_trip(*room, "room");
  if (!features.has_value() || *features != room->inner().features) panic("features differ from the room's");
  if (!requirements.has_value() || *requirements != json::to_string(room->inner().consumes)) {
    panic("requirements differ from the room's");
  }
  const bool unknown = room->inner().compute.is_unknown();
  // Every known compute version has a compiler; an unknown one never compiles.
  if (data_room::compile_dcr(room->inner()).has_value() && unknown) {
    panic("a room of an unknown compute version compiled");
  }
  auto upgraded = data_room::upgrade_ab_media_dcr_to_latest(*room);
  if (upgraded.has_value() == unknown) panic("the upgrade fails exactly for an unknown compute");
  if (upgraded.has_value()) {
    if (upgraded->inner().compute.known->version_index() != kLatestComputeVersion) panic("upgrade stopped early");
    if (upgraded->inner().features != room->inner().features || !(upgraded->inner().consumes == room->inner().consumes)) {
      panic("the upgrade changed features or requirements");
    }
    check_text_round_trip(*upgraded, "upgraded room");
  }
  return 0;
}

}  // namespace ab_media_documents_fuzz
