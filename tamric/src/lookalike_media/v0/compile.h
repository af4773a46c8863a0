// The compiler of v0 lookalike media rooms.
#pragma once

#include "error.h"
#include "lookalike_media/v0/data_room.h"
#include "proto/data_room.h"

namespace tamric::lookalike_media::v0 {

// The room's compute graph, then one user permission element per listed
// participant; fails on an enclave specification that does not decode or on
// participant lists that break the role rules (the same checks and texts as
// v0 media insights rooms).
Result<proto::DataRoom> compile(const LookalikeMediaDataRoomV0& room);

}  // namespace tamric::lookalike_media::v0
