/*
 * Parses a node's configuration text and then overwrites a fixed set of its fields with constants.
 */
#include "data_science/shared/matching_config.h"

#include "json/json.h"

namespace tamric::data_science::shared {

Result<MatchingComputeNodeConfig> parse_matching_node_config(const MatchingComputationNode& node) {
  auto read = json::from_str<MatchingComputeNodeConfig>(node.config);
  if (!read.has_value()) return fail("Failed to deserialise Match node config");
  MatchingComputeNodeConfig config = std::move(read).value();
  // Assigned after the read, so a value the text gave for one of these four does not survive.
  config.round = 100;
  config.epsilon = 1;
  config.sensitivity = 10;
  config.dependency_paths.clear();
  return config;
}

}  // namespace tamric::data_science::shared
