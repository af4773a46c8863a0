// The compiler of v0 lookalike media rooms, and the compile that formats v0
// to v2 share.
#pragma once

#include "error.h"
#include "lookalike_media/v0/data_room.h"
#include "lookalike_media/v0/graph.h"
#include "proto/data_room.h"

namespace tamric::lookalike_media::v0 {

// The room's compute graph after `traits`, then one user permission element
// per listed participant; fails on an enclave specification that does not
// decode or on participant lists that break the role rules (the same checks
// and texts as v0 media insights rooms).
Result<proto::DataRoom> compile_room(const DataRoomMembers& room, const GraphTraits& traits);

// compile_room over the v0 graph.
Result<proto::DataRoom> compile(const LookalikeMediaDataRoomV0& room);

}  // namespace tamric::lookalike_media::v0
