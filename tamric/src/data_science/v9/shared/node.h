// Compiling one node of a v9 room or commit (and of every later version that
// keeps NodeV9). Leaves and the kinds NodeV9 shares with the older
// generations compile with the generic node code of versions 4 to 8; the
// connectors and the environment kind are this version's own. Later versions
// use the lookups below under these names.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "data_science/node.h"
#include "data_science/v4/shared/history.h"
#include "data_science/v4/shared/lookups.h"
#include "data_science/v4/shared/node.h"
#include "data_science/v6/shared/node.h"
#include "proto/worker_configuration.h"

namespace tamric::data_science::v9::shared {

using Elements = v4::shared::Elements;
using WorkerProtocols = v4::shared::WorkerProtocols;
// Node id -> NodeV9; versions 9 on keep their nodes in it.
using NodeTableV9 = v4::shared::NodeMapOf<NodeV9>;
using NodeOutput = v4::shared::NodeOutput;
using v4::shared::ResolvedTableMapping;

// What a dependent of the node consumes: output id and extra dependencies
// (an environment's is its built environment, "<id>_env_create").
inline constexpr auto& node_output = v4::shared::node_output<NodeV9>;
// The same for the node stored under an id; nothing for an absent id.
inline constexpr auto& node_output_by_id = v4::shared::find_node_output<NodeV9>;
// Appends the output id, then the extras; returns the output id.
inline constexpr auto& add_dependency = v4::shared::add_node_dependency;
// One (id, output id) pair per id; "Node not found" for an absent id.
inline constexpr auto& resolve_dependency_ids = v4::shared::resolve_dependency_outputs<NodeV9>;
// The name of the node stored under an id, or "Node not found".
inline constexpr auto& node_name_by_id = v4::shared::find_node<NodeV9>;
// Each (id, output id) pair as the mount of that output at the node's name,
// which must be a usable file name; "Node not found" for an absent id.
inline constexpr auto& names_for_node_ids = v4::shared::dependency_mount_points<NodeV9>;
inline constexpr auto& dependency_mounts = v4::shared::dependency_mount_points<NodeV9>;
// Fails with "No node found for '<id>'" at the first absent node id.
inline constexpr auto& resolve_table_mappings = v4::shared::resolve_table_mappings<NodeV9>;
// A dataset sink's input as the worker takes it (see version 6); the last
// argument names a single listed zip file or not.
inline constexpr auto& resolve_dependency = v6::shared::resolve_dependency<NodeV9>;
using v4::shared::known_history_pins;

// "No enclave specification found for '<id>'"
inline constexpr auto& enclave_specification_not_found_error = v4::shared::format_no_enclave_specification_found;
// "no enclave specification found for '<id>'": the environment kind's text.
std::string enclave_specification_missing_error(std::string_view id);
// "No node found for '<id>'"
inline constexpr auto& node_not_found_error = v4::shared::format_no_node_found;
inline constexpr auto& dependency_not_found_error = v4::shared::format_no_node_found_for_item;

// The network rule of a container: field 8 of its task. Only the containers
// that the compiler builds for a program of its own carry one (a Snowflake
// import's, with the unrestricted rule); no input sets it, and the room and
// commit compilers pass none. Its forms: the unrestricted rule, an empty
// rule, or a list of allowed entries.
using ContainerExtension = proto::ContainerNetworkAccess;

struct NodeRule;
// Builds the nodes of a Snowflake import once its credentials node and
// specification are known (credentials_output_id is that node's output id),
// compiling them under the same rule.
using SnowflakeImportBuilder = Status (*)(const NodeV9& node, const ImportConnectorNodeV9& connector,
                                          std::string credentials_output_id, Elements& elements,
                                          const WorkerProtocols& worker_protocols, const NodeTableV9& nodes,
                                          bool force_spark_validation, const NodeRule& rule);

// What the versions that keep NodeV9 compile differently: table leaves, a
// Snowflake import (refused with the version's text after its credentials
// and specification checks, or built), and the name of a dataset sink's
// single listed zip file.
struct NodeRule {
  v4::shared::TableLeafRule table_leaf;
  std::variant<std::string_view, SnowflakeImportBuilder> snowflake;
  v6::shared::SingleZipFile single_zip_file = v6::shared::SingleZipFile::kUnnamed;
};
// Version 9's (and version 10's): validation format version 6 into CSV, the
// driver side on its own specification's protocol, dropped rows refused.
extern const NodeRule kNodeRule;

// compile_node under another version's rule. A scripting node's container
// gets container_extension as its network rule; other kinds ignore it.
Status compile_node_with(const NodeV9& node, Elements& elements, const WorkerProtocols& worker_protocols,
                         const NodeTableV9& nodes, bool force_spark_validation, const NodeRule& rule,
                         std::optional<ContainerExtension> container_extension = std::nullopt);

// force_spark_validation is the room's "enableForceSparkValidation"; the
// commit compilers pass false.
Status compile_node(const NodeV9& node, Elements& elements, const WorkerProtocols& worker_protocols,
                    const NodeTableV9& nodes, bool force_spark_validation);

}  // namespace tamric::data_science::v9::shared
