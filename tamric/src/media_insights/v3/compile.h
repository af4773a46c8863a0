// The compiler of v3 media insights rooms, and of the versions that keep
// their graph (v4, v5): v2's frame with the model-quality participant.
#pragma once

#include <string>
#include <vector>

#include "error.h"
#include "media_insights/compatibility/consumer_requirements.h"
#include "media_common/compute_record.h"
#include "media_insights/v3/compute.h"
#include "media_insights/v3/graph.h"
#include "proto/data_room.h"

namespace tamric::media_insights::v3 {

// The room's compute graph, the participants of the four roles (checked as
// in v1), the data partners as in v2, then, when the graph granted the
// model-quality participant anything, its element.
Result<proto::DataRoom> compile(const MediaInsightsComputeV3& compute, const std::vector<std::string>& features,
                                const compatibility::ConsumerRequirements& consumes);

// The same for a payload of any version of this graph, with that version's
// configuration file, archive, scripts and node settings.
Result<proto::DataRoom> compile_graph(const media_common::ComputeMembers& compute,
                                      const std::vector<std::string>& features,
                                      const compatibility::ConsumerRequirements& consumes, const GraphTraits& traits);

}  // namespace tamric::media_insights::v3
