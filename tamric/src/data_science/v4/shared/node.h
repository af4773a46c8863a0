// Compiling one node of a v4 to v8 room or commit into configuration
// elements. Versions 4 and 5 differ only in the table leaf rule; versions 6
// to 8 add computation kinds of their own.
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

// The table validation builder of a validation format version; versions
// whose builder cannot force Spark ignore force_spark_validation, those whose
// builder cannot drop invalid rows drop_invalid_rows.
using ValidationBuilder = Status (*)(validation::shared::ElementList elements, std::string_view table_id,
                                     std::string_view input_node_id,
                                     const validation_config::ValidationConfigV0& validation_config,
                                     std::string_view static_content_specification_id,
                                     std::uint32_t static_content_worker_protocol,
                                     std::string_view python_specification_id, std::uint32_t python_worker_protocol,
                                     bool force_spark_validation, bool drop_invalid_rows);

// Where the driver (static content) side of a table's validation sub-graph
// takes its worker protocol from.
enum class ValidationDriverProtocol {
  // The python specification's protocol serves both enclaves; the static
  // content specification need not be known at all (versions 4 to 7).
  kPythonSpecification,
  // The static content specification's own protocol, looked up after the
  // python one: "No driver enclave specification found for '<id>'".
  kStaticContentSpecification,
};

// What a version does with a validation node's "dropInvalidRows".
enum class DropInvalidRows {
  // Not read: true compiles as false (versions 4 to 8).
  kIgnored,
  // true is refused before anything is appended (versions 9 and 10).
  kRefused,
  // Handed to the builder (version 11).
  kPassed,
};

// How a version compiles a table leaf.
struct TableLeafRule {
  ValidationBuilder build_validation_node;
  ValidationDriverProtocol driver_protocol = ValidationDriverProtocol::kPythonSpecification;
  DropInvalidRows drop_invalid_rows = DropInvalidRows::kIgnored;
};

// The functions below serve NodeV2 (versions 4 and 5) and NodeV6 (versions 6
// and 7) with one implementation, instantiated in node.cpp.
template <typename Node>
NodeOutput node_output(const Node& node);
template <typename Node>
std::optional<NodeOutput> find_node_output(std::string_view id, const NodeMapOf<Node>& nodes);
// Appends output, then the extra dependencies; returns output.
std::string add_node_dependency(NodeOutput output, std::vector<std::string>& dependencies);
template <typename Node>
Result<std::vector<ResolvedTableMapping>> resolve_table_mappings(const std::vector<TableMapping>& mappings,
                                                                  const NodeMapOf<Node>& nodes);
// One (id, output) pair per id; "Node not found" for an absent id.
template <typename Node>
Result<std::vector<std::pair<std::string, std::string>>> resolve_dependency_outputs(
    const std::vector<std::string>& ids, const NodeMapOf<Node>& nodes, std::vector<std::string>& dependencies);
// Mounts each output at the name of its node, which must be a usable file name.
template <typename Node>
Result<std::vector<proto::ContainerMountPoint>> dependency_mount_points(
    const std::vector<std::pair<std::string, std::string>>& outputs, const NodeMapOf<Node>& nodes);

// Node compilation with the version's table leaf rule: leaves and the seven
// computation kinds of NodeV2. The kinds that NodeV6 adds are the caller's
// (a newer version's compiler handles them before calling this).
// force_spark_validation reaches only the validation builder of table leaves.
template <typename Node>
Status compile_node_with(const Node& node, Elements& elements, const WorkerProtocols& worker_protocols,
                         const NodeMapOf<Node>& nodes, const TableLeafRule& table_leaf_rule,
                         bool force_spark_validation);

// Version 4: validation format version 2.
Status compile_node(const NodeV2& node, Elements& elements, const WorkerProtocols& worker_protocols, const NodeMap& nodes);

}  // namespace tamric::data_science::v4::shared
