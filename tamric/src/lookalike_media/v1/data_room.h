// The lookalike media room of format v1: the nineteen members of v0 under
// its own record name.
#pragma once

#include "json/json.h"
#include "lookalike_media/v0/data_room.h"

namespace tamric::lookalike_media::v1 {

struct LookalikeMediaDataRoomV1 : v0::DataRoomMembers {
  bool operator==(const LookalikeMediaDataRoomV1&) const = default;
};
constexpr auto json_schema(json::Tag<LookalikeMediaDataRoomV1>) {
  return v0::data_room_record_schema("LookalikeMediaDataRoomV1");
}

}  // namespace tamric::lookalike_media::v1
