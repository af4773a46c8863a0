// Compiling one node of a v6 room or commit. Leaves and the seven kinds that
// NodeV6 shares with NodeV2 compile as in version 4 (one implementation over
// both node generations); the kinds NodeV6 adds are this version's own.
// Later versions use the operations below under these names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "data_science/v4/shared/history.h"
#include "data_science/v4/shared/lookups.h"
#include "data_science/v4/shared/node.h"
#include "proto/sink_configuration.h"

namespace tamric::data_science::v6::shared {

using Elements = v4::shared::Elements;
using WorkerProtocols = v4::shared::WorkerProtocols;
// Node id -> NodeV6; versions 6 to 8 keep their nodes in it.
using NodeTableV6 = v4::shared::NodeMapOf<NodeV6>;
using DependencyTarget = v4::shared::NodeOutput;
using v4::shared::ResolvedTableMapping;
using v4::shared::TableLeafRule;
using v4::shared::ValidationBuilder;
using v4::shared::ValidationDriverProtocol;

// What a dependent of the node consumes: output id and extra dependencies.
inline constexpr auto& dependency_target = v4::shared::node_output<NodeV6>;
// The target of the node stored under an id; nothing for an absent id.
inline constexpr auto& find_dependency_target = v4::shared::find_node_output<NodeV6>;
// Appends the output id, then the extras; returns the output id.
inline constexpr auto& add_dependency = v4::shared::add_node_dependency;
// The name of the node stored under an id, or "Node not found".
inline constexpr auto& node_name_by_id = v4::shared::find_node<NodeV6>;
// Fails with "No node found for '<id>'" at the first absent node id.
inline constexpr auto& resolve_table_mappings = v4::shared::resolve_table_mappings<NodeV6>;
// One (id, output id) pair per id; "Node not found" for an absent id.
inline constexpr auto& resolve_script_dependencies = v4::shared::resolve_dependency_outputs<NodeV6>;
using v4::shared::known_history_pins;

inline constexpr auto& enclave_specification_not_found_error = v4::shared::format_no_enclave_specification_found;
inline constexpr auto& node_not_found_error = v4::shared::format_no_node_found;
inline constexpr auto& dependency_not_found_error = v4::shared::format_no_node_found_for_item;

// How a dataset sink names the entry of a zip "files" list that holds
// exactly one file: not at all, as the other lists (versions 6 to 13), or
// with the data set name (versions 14 on).
enum class SingleZipFile { kUnnamed, kNamedAsDataSet };

// A dataset sink's input as the worker takes it: the output id of the node
// it names (its extra dependencies dropped), the data set name, and the input
// type; zip files listed by name alone, a single one as single_zip_file says.
// "No node found for '<id>'" for an unknown node.
// Every node generation from NodeV6 on; instantiated for NodeV6 here and for
// NodeV9 by the version 9 node compiler (bodies in nodes_impl.h).
template <typename Node>
Result<proto::DatasetSinkWorkerInput> resolve_dependency(const DatasetSinkInput& input,
                                                          const v4::shared::NodeMapOf<Node>& nodes,
                                                          SingleZipFile single_zip_file = SingleZipFile::kUnnamed);

// The node compiler of versions 6 to 8, with the table leaf rule of the
// version; force_spark_validation reaches only table leaves.
Status compile_node_with(const NodeV6& node, Elements& elements, const WorkerProtocols& worker_protocols,
                         const NodeTableV6& nodes, const TableLeafRule& table_leaf_rule, bool force_spark_validation);

// Version 6: validation format version 3.
Status compile_node(const NodeV6& node, Elements& elements, const WorkerProtocols& worker_protocols,
                    const NodeTableV6& nodes);

}  // namespace tamric::data_science::v6::shared
