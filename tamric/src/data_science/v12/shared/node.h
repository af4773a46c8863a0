// Compiling one node of a v12 room or commit: version 11's node compiler
// with this version's table leaves (validation format version 10) and its
// own text for the refused Snowflake import. The names below are version
// 9's lookups under the names this version's callers use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "data_science/v11/shared/node.h"

namespace tamric::data_science::v12::shared {

using v9::shared::Elements;
using v9::shared::NodeTableV9;
using v9::shared::ResolvedTableMapping;
using v9::shared::WorkerProtocols;
// The output element id of a node and the extra ids its readers depend on.
using ResolvedDependency = v9::shared::NodeOutput;

inline constexpr auto& resolve_node_output = v9::shared::node_output;
// The output of the node stored under an id; nothing for an absent id.
inline constexpr auto& resolve_dependency_by_id = v9::shared::node_output_by_id;
// Appends the output id, then the extras; returns the output id.
inline constexpr auto& push_resolved_dependency = v9::shared::add_dependency;
// Fails with "No node found for '<id>'" at the first absent node id.
inline constexpr auto& resolve_table_mappings = v9::shared::resolve_table_mappings;
// One (id, output id) pair per id; "Node not found" for an absent id.
inline constexpr auto& scripting_dependency_pairs = v9::shared::resolve_dependency_ids;
using v9::shared::known_history_pins;

// "Snowflake import connector nodes are not supported in v12"
std::string snowflake_import_not_supported_error();

// A validation builder of format version 9 or later (leaf id before the
// table's) under the table leaf rule's signature: no parquet output.
template <auto Build>
Status build_table_validation(validation::shared::ElementList elements, std::string_view table_id,
                              std::string_view input_node_id,
                              const validation_config::ValidationConfigV0& validation_config,
                              std::string_view static_content_specification_id,
                              std::uint32_t static_content_worker_protocol, std::string_view python_specification_id,
                              std::uint32_t python_worker_protocol, bool force_spark_validation,
                              bool drop_invalid_rows) {
  return Build(elements, input_node_id, table_id, validation_config, static_content_specification_id,
               static_content_worker_protocol, python_specification_id, python_worker_protocol, false,
               force_spark_validation, drop_invalid_rows);
}

// Version 11's table leaves with validation format version 10.
extern const v9::shared::NodeRule kNodeRule;

// force_spark_validation is the room's "enableForceSparkValidation"; the
// commit compilers pass false.
Status compile_node(const NodeV9& node, Elements& elements, const WorkerProtocols& worker_protocols,
                    const NodeTableV9& nodes, bool force_spark_validation);

}  // namespace tamric::data_science::v12::shared
