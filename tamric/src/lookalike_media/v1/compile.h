// The compiler of v1 lookalike media rooms: the v0 graph with the package
// 0.2.0, "compute_audience_sizes" runnable by every role and
// "activated_audiences.json" writable by the agency too.
#pragma once

#include "error.h"
#include "lookalike_media/v0/builder.h"
#include "lookalike_media/v0/graph.h"
#include "lookalike_media/v1/data_room.h"
#include "proto/data_room.h"

namespace tamric::lookalike_media::v1 {

// The node builders of v0, which every later lookalike graph uses as they are.
using v0::build_python_node;
using v0::build_static_content_node;

// The graph's differences from v0; v2 builds on them.
const v0::GraphTraits& traits();

// As v0::compile, over the v1 graph.
Result<proto::DataRoom> compile(const LookalikeMediaDataRoomV1& room);

}  // namespace tamric::lookalike_media::v1
