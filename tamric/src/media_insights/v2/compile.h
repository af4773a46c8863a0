// The compiler of v2 media insights rooms: v1's frame with the data partner
// role.
#pragma once

#include <string>
#include <vector>

#include "error.h"
#include "media_common/consumer_requirements.h"
#include "media_insights/v2/compute.h"
#include "proto/data_room.h"

namespace tamric::media_insights::v2 {

// The room's compute graph, the participants of the four roles (checked as
// in v1), then, when the features hold "ENABLE_DATA_PARTNER", one element
// per data partner ("Data partner emails not provided" without a list).
Result<proto::DataRoom> compile(const MediaInsightsComputeV2& compute, const std::vector<std::string>& features,
                                const media_common::ConsumerRequirements& consumes);

}  // namespace tamric::media_insights::v2
