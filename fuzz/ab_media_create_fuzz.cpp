// AB media creation requests from any bytes: a request or an error; every
// request read writes to a text that reads back to it; every request read
// makes a room, and every room made reads back equal with the room reader.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ab_media/data_room/operations.h"
#include "driver/target.h"
#include "error.h"

namespace ab_media_create_fuzz {

namespace {

using namespace tamric;
using namespace tamric::ab_media;

}  // namespace

TAMRIC_FUZZ_TARGET(ab_media_create_fuzz) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto request = CreateAbMedia::from_json(text);
  auto serialized = data_room::create_ab_media_dcr_serialized(text);
  if (!request.has_value()) {
    if (serialized.has_value()) panic("a room was created from a request the reader refused");
    return 0;
  }
  const std::string written = request->to_json();
  auto again = CreateAbMedia::from_json(written);
  if (!again.has_value() || !(*again == *request)) panic("request does not read back: " + written);

  auto room = data_room::create_dcr(std::move(*request));
  // Every format has a name, so a request that reads always makes a room.
  if (!room.has_value() || !serialized.has_value()) panic("a request that reads made no room");
  if (room->compute.known->version_index() != again->version_index()) panic("the payload changed its version");
  auto read_back = AbMediaDcr::from_json(*serialized);
  if (!read_back.has_value() || !(read_back->inner() == *room)) panic("created room does not read back: " + *serialized);
  return 0;
}

}  // namespace ab_media_create_fuzz
