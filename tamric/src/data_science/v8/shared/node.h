// Version 8 compiles nodes as version 6 does except for table leaves: the
// validation builder of validation format version 6 writes the validated
// data set as CSV and forces Spark when the room asks for it, and the
// driver side of the sub-graph runs on the protocol of the validation
// node's own static content specification. The lookups are version 6's.
#pragma once

#include "data_science/v6/shared/node.h"

namespace tamric::data_science::v8::shared {

using v6::shared::Elements;
using v6::shared::NodeTableV6;
using v6::shared::WorkerProtocols;
using NodeOutput = v4::shared::NodeOutput;
using v6::shared::ResolvedTableMapping;

// A node's output id and the extra dependencies a dependent lists after it.
inline constexpr auto& node_output = v6::shared::dependency_target;
// The same for the node stored under an id; nothing for an absent id.
inline constexpr auto& node_output_by_id = v6::shared::find_dependency_target;
// Appends the output id, then the extras; returns the output id.
using v6::shared::add_dependency;
// One (id, output id) pair per id; "Node not found" for an absent id.
inline constexpr auto& resolve_dependency_ids = v6::shared::resolve_script_dependencies;
using v6::shared::dependency_not_found_error;
using v6::shared::enclave_specification_not_found_error;
using v6::shared::known_history_pins;
using v6::shared::node_name_by_id;
using v6::shared::node_not_found_error;
using v6::shared::resolve_dependency;
using v6::shared::resolve_table_mappings;

// Table leaves validated by validation format version 6 into CSV, the driver
// side on the static content specification's own protocol; "dropInvalidRows"
// is not read. Version 9 adds the refusal of dropped rows to it.
extern const v4::shared::TableLeafRule kTableLeafRule;

// force_spark_validation is the room's "enableForceSparkValidation"; the
// commit compiler passes false.
Status compile_node(const NodeV6& node, Elements& elements, const WorkerProtocols& worker_protocols,
                    const NodeTableV6& nodes, bool force_spark_validation);

}  // namespace tamric::data_science::v8::shared
