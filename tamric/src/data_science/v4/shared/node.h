// Compiling one node of a v4 or v5 room or commit into configuration
// elements. The versions differ only in the table validation builder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data_science/node.h"
#include "data_science/sql.h"
#include "data_science/v4/shared/maps.h"
#include "proto/worker_configuration.h"
#include "error.h"
#include "validation_config/validation_config.h"

namespace tamric::data_science::v4::shared {

// What depending on a node means: the compute node that carries its data,
// and the further compute nodes a dependent lists right after it.
struct NodeOutput {
  std::string output;
  std::vector<std::string> extra_dependencies;
  bool operator==(const NodeOutput&) const = default;
};

struct ResolvedTableMapping {
  std::string node_id;
  std::string output;
  std::vector<std::string> extra_dependencies;
  std::string table_name;
};

// The table validation builder of a validation format version.
using ValidationBuilder = Status (*)(Elements& elements, std::string_view table_id, std::string_view input_node_id,
                                     const validation_config::ValidationConfigV0& validation_config,
                                     std::string_view static_content_specification_id,
                                     std::uint32_t static_content_worker_protocol,
                                     std::string_view python_specification_id, std::uint32_t python_worker_protocol);

NodeOutput node_output(const NodeV2& node);
std::optional<NodeOutput> find_node_output(std::string_view id, const NodeMap& nodes);
// Appends output, then the extra dependencies; returns output.
std::string add_node_dependency(NodeOutput output, std::vector<std::string>& dependencies);
Result<std::vector<ResolvedTableMapping>> resolve_table_mappings(const std::vector<TableMapping>& mappings,
                                                                  const NodeMap& nodes);
// One (id, output) pair per id; "Node not found" for an absent id.
Result<std::vector<std::pair<std::string, std::string>>> resolve_dependency_outputs(
    const std::vector<std::string>& ids, const NodeMap& nodes, std::vector<std::string>& dependencies);
// Mounts each output at the name of its node, which must be a usable file name.
Result<std::vector<proto::ContainerMountPoint>> dependency_mount_points(
    const std::vector<std::pair<std::string, std::string>>& outputs, const NodeMap& nodes);

// Node compilation with the given validation builder.
Status compile_node_with(NodeV2 node, Elements& elements, const WorkerProtocols& worker_protocols,
                         const NodeMap& nodes, ValidationBuilder build_validation_node);

// Version 4: validation format version 2.
Status compile_node(NodeV2 node, Elements& elements, const WorkerProtocols& worker_protocols, const NodeMap& nodes);

}  // namespace tamric::data_science::v4::shared
