// Reading the configuration text of a matching node for the compilers.
#pragma once

#include "data_science/matching.h"
#include "error.h"

namespace tamric::data_science::shared {

// Reads the node's "config" text as a whole document and completes it with
// the fixed matching settings (round 100, epsilon 1, sensitivity 10, no
// dependency paths). A text that does not read fails with "Failed to
// deserialise Match node config"; the reader's own message is not shown.
Result<MatchingComputeNodeConfig> parse_matching_node_config(const MatchingComputationNode& node);

}  // namespace tamric::data_science::shared
