// The compute graph of media insights rooms of v3 and the versions that keep
// its shape: v2's graph with exclusion targeting, the scoring for the model
// evaluation and the model-quality participant as a sixth role.
#pragma once

#include <span>
#include <string_view>

#include "error.h"
#include "media_insights/v0/builder.h"

namespace tamric::media_insights::v3 {

// The state a v3 compilation fills: v0's, whose role permissions hold the
// data partners' and the model-quality participant's lists as well.
using MediaInsightsCompileContextV3 = v0::DataRoomBuilder;

// What a version of this graph sets: its configuration file, archive and
// scripts, and the Python nodes past "compute_overlap_statistics" whose
// containers keep the memory settings.
struct GraphTraits {
  v0::GraphVersion version;
  std::span<const std::string_view> memory_nodes;
};

// Fails only on an enclave specification that does not decode.
Status build_nodes(MediaInsightsCompileContextV3& builder, const GraphTraits& traits);

}  // namespace tamric::media_insights::v3
