// The lookalike media room of format v2: the nineteen members of v0 under
// its own record name.
#pragma once

#include "json/json.h"
#include "lookalike_media/v0/data_room.h"

namespace tamric::lookalike_media::v2 {

struct LookalikeMediaDataRoomV2 : v0::DataRoomMembers {
  bool operator==(const LookalikeMediaDataRoomV2&) const = default;
};
constexpr auto json_schema(json::Tag<LookalikeMediaDataRoomV2>) {
  return v0::data_room_record_schema("LookalikeMediaDataRoomV2");
}

}  // namespace tamric::lookalike_media::v2
