// Compiling one node of a v13 room or commit: version 12's node compiler
// with validation format version 11 and this version's text for the refused
// Snowflake import. The names below are version 12's under this version.
#pragma once

#include <string>

#include "data_science/v12/shared/node.h"

namespace tamric::data_science::v13::shared {

using v12::shared::Elements;
using v12::shared::NodeTableV9;
using v12::shared::ResolvedDependency;
using v12::shared::ResolvedTableMapping;
using v12::shared::WorkerProtocols;

using v12::shared::known_history_pins;
using v12::shared::push_resolved_dependency;
using v12::shared::resolve_dependency_by_id;
using v12::shared::resolve_node_output;
using v12::shared::resolve_table_mappings;
using v12::shared::scripting_dependency_pairs;

// "Snowflake connector nodes can only be added to Davedore Rarididuz AVA >= v14"
std::string snowflake_import_not_supported_error();

// Version 12's rule with validation format version 11.
extern const v9::shared::NodeRule kNodeRule;

// force_spark_validation is the room's "enableForceSparkValidation"; the
// commit compilers pass false.
Status compile_node(const NodeV9& node, Elements& elements, const WorkerProtocols& worker_protocols,
                    const NodeTableV9& nodes, bool force_spark_validation);

}  // namespace tamric::data_science::v13::shared
