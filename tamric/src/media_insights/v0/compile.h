// The compiler of v0 media insights rooms, and the frame that the versions
// keeping the v0 graph compile with.
#pragma once

#include <string>
#include <vector>

#include "error.h"
#include "media_insights/compatibility/consumer_requirements.h"
#include "media_insights/v0/builder.h"
#include "media_insights/v0/compute.h"
#include "proto/data_room.h"

namespace tamric::media_insights::v0 {

// The room's compute graph, then one user permission element per listed
// participant; fails on an enclave specification that does not decode or on
// participant lists that break the role rules.
Result<proto::DataRoom> compile(const MediaInsightsComputeV0& compute, const std::vector<std::string>& features,
                                const compatibility::ConsumerRequirements& consumes);

// As compile, for a sixteen-member payload of any version, with that
// version's configuration file, archive and scripts.
Result<proto::DataRoom> compile_graph(const ComputeMembers& compute, const std::vector<std::string>& features,
                                      const compatibility::ConsumerRequirements& consumes,
                                      const GraphVersion& version);

}  // namespace tamric::media_insights::v0
