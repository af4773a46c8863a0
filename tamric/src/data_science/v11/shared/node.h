// Compiling one node of a v11 room or commit: version 9's node compiler with
// this version's table leaves (validation format version 9, both sides of
// the sub-graph on the python specification's protocol, "dropInvalidRows"
// passed to the builder) and its own text for the refused Snowflake import.
// The names below are version 9's lookups under the names this version's
// callers use.
#pragma once

#include <string>
#include <string_view>

#include "data_science/v9/shared/node.h"

namespace tamric::data_science::v11::shared {

using v9::shared::Elements;
using v9::shared::NodeTableV9;
using v9::shared::ResolvedTableMapping;
using v9::shared::WorkerProtocols;
// The output element id of a node and the extra ids its readers depend on.
using DependencyReference = v9::shared::NodeOutput;

inline constexpr auto& dependency_reference = v9::shared::node_output;
// The reference of the node stored under an id; nothing for an absent id.
inline constexpr auto& find_dependency_reference = v9::shared::node_output_by_id;
// Appends the output id, then the extras; returns the output id.
inline constexpr auto& push_dependency = v9::shared::add_dependency;
// One (id, output id) pair per id; "Node not found" for an absent id.
inline constexpr auto& resolve_dependencies = v9::shared::resolve_dependency_ids;
// Fails with "No node found for '<id>'" at the first absent node id.
inline constexpr auto& resolve_table_mappings = v9::shared::resolve_table_mappings;
using v9::shared::known_history_pins;

// "Snowflake import connector nodes are not supported in v11"
std::string snowflake_import_unsupported_error();

// The matching program and its filter that every version's match nodes
// carry, as template paths (templates::get gives the text; it is not read at
// static initialisation, before the embedded table exists).
inline constexpr std::string_view MATCH_SCRIPT = "data_science/shared/match.py";
inline constexpr std::string_view MATCH_FILTER_SCRIPT = "data_science/shared/match_filter.py";

// Table leaves of this version; every other kind as version 9.
extern const v9::shared::NodeRule kNodeRule;

// force_spark_validation is the room's "enableForceSparkValidation"; the
// commit compiler passes false.
Status compile_node(const NodeV9& node, Elements& elements, const WorkerProtocols& worker_protocols,
                    const NodeTableV9& nodes, bool force_spark_validation);

}  // namespace tamric::data_science::v11::shared
