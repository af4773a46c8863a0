// The compiler of v2 lookalike media rooms: the v1 graph with the package
// 0.3.0, the audiences ingested on their own (unkeyed) and the publisher's
// matching data ingested against them, and the advertiser's ingest report.
#pragma once

#include "error.h"
#include "lookalike_media/v0/graph.h"
#include "lookalike_media/v2/data_room.h"
#include "proto/data_room.h"

namespace tamric::lookalike_media::v2 {

const v0::GraphTraits& traits();

// As v0::compile, over the v2 graph.
Result<proto::DataRoom> compile(const LookalikeMediaDataRoomV2& room);

}  // namespace tamric::lookalike_media::v2
