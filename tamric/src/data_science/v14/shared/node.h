// Compiling one node of a v14 room or commit, and the node lookups that
// versions 14 to 16 share: version 9's node compiler with this version's row
// (validation format version 13, the driver side of a table's sub-graph on
// the static content specification's own protocol, "dropInvalidRows" passed,
// a dataset sink's single listed zip file named after the data set) and
// Snowflake imports built (snowflake_import.h). Versions 15 and 16 change
// only the validation format version; the names below are version 9's under
// the names these versions' callers use.
#pragma once

#include <optional>

#include "data_science/v14/shared/snowflake_import.h"
#include "data_science/v9/shared/node.h"
#include "data_science/v9/shared/participant.h"
#include "proto/sink_configuration.h"

namespace tamric::data_science::v14::shared {

using v9::shared::Elements;
using v9::shared::NodeOutput;
using v9::shared::NodeTableV9;
using v9::shared::ResolvedTableMapping;
using v9::shared::WorkerProtocols;

// What a dependent of the node consumes: output id and extra dependencies.
inline constexpr auto& node_output = v9::shared::node_output;
// The output of the node stored under an id; nothing for an absent id.
inline constexpr auto& find_node_output = v9::shared::node_output_by_id;
// Appends the output id, then the extras; returns the output id.
inline constexpr auto& push_node_output = v9::shared::add_dependency;
// Fails with "No node found for '<id>'" at the first absent node id.
inline constexpr auto& resolve_table_mappings = v9::shared::resolve_table_mappings;
// One (id, output id) pair per id; "Node not found" for an absent id.
inline constexpr auto& resolve_dependency_ids = v9::shared::resolve_dependency_ids;
using v9::shared::known_history_pins;

// The participants of version 9, and the compute node a role grants on.
using v9::shared::compile_participant;
inline constexpr auto& node_compute_id = v9::shared::permission_target_id;

// A dataset sink's input as the worker takes it; a zip "files" list of
// exactly one entry names that entry with the data set name. "No node found
// for '<id>'" for an unknown node.
Result<proto::DatasetSinkWorkerInput> resolve_dataset_sink_input(const DatasetSinkInput& input,
                                                                 const NodeTableV9& nodes);

// The row of a version from 14 on, given its table validation builder.
constexpr v9::shared::NodeRule node_rule(v4::shared::ValidationBuilder build_validation_node) {
  return {{build_validation_node, v4::shared::ValidationDriverProtocol::kStaticContentSpecification,
           v4::shared::DropInvalidRows::kPassed},
          &compile_snowflake_import,
          v6::shared::SingleZipFile::kNamedAsDataSet};
}

using v9::shared::ContainerExtension;

// Validation format version 13.
extern const v9::shared::NodeRule kNodeRule;

// force_spark_validation is the room's "enableForceSparkValidation"; the
// commit compilers pass false. The room and commit compilers pass no
// container extension (the first form); a scripting node's container takes
// the one given.
Status compile_node(const NodeV9& node, Elements& elements, const WorkerProtocols& worker_protocols,
                    const NodeTableV9& nodes, bool force_spark_validation);
Status compile_node(const NodeV9& node, Elements& elements, const WorkerProtocols& worker_protocols,
                    const NodeTableV9& nodes, bool force_spark_validation,
                    std::optional<ContainerExtension> container_extension);

}  // namespace tamric::data_science::v14::shared
