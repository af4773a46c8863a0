// The compiler of v4 media insights rooms: the v3 graph with the audiences
// validated into Parquet, no memory settings and the Spark scripts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "error.h"
#include "media_common/compute_record.h"
#include "media_insights/compatibility/consumer_requirements.h"
#include "media_insights/v3/graph.h"
#include "media_insights/v4/compute.h"
#include "proto/data_room.h"

namespace tamric::media_insights::v4 {

Result<proto::DataRoom> compile(const MediaInsightsComputeV4& compute, const std::vector<std::string>& features,
                                const compatibility::ConsumerRequirements& consumes);

// The v4 graph of a room carrying `archive`; v5 rooms differ in it alone.
v3::GraphTraits graph_traits(const media_common::ComputeMembers& compute, const std::vector<std::string>& features,
                             std::string_view archive);

}  // namespace tamric::media_insights::v4
