// The compiler of v1 media insights rooms: the v0 graph and frame with v1's
// configuration file, package archive and two scripts of its own.
#pragma once

#include <string>
#include <vector>

#include "error.h"
#include "media_common/consumer_requirements.h"
#include "media_insights/v0/builder.h"
#include "media_insights/v1/compute.h"
#include "proto/data_room.h"

namespace tamric::media_insights::v1 {

// The state a v1 compilation fills is the v0 one.
using MediaInsightsCompileContextV1 = v0::DataRoomBuilder;

// The room's compute graph, then one user permission element per listed
// participant; fails on an enclave specification that does not decode or on
// participant lists that break the role rules.
Result<proto::DataRoom> compile(const MediaInsightsComputeV1& compute, const std::vector<std::string>& features,
                                const media_common::ConsumerRequirements& consumes);

}  // namespace tamric::media_insights::v1
