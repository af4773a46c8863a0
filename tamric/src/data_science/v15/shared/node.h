// Compiling one node of a v15 room or commit: version 14's row with
// validation format version 14. The lookups and participants are version
// 14's (version 9's) under this version's names.
#pragma once

#include <optional>

#include "data_science/v14/shared/node.h"

namespace tamric::data_science::v15::shared {

using v14::shared::Elements;
using v14::shared::NodeOutput;
using v14::shared::NodeTableV9;
using v14::shared::ResolvedTableMapping;
using v14::shared::WorkerProtocols;

using v14::shared::compile_participant;
using v14::shared::find_node_output;
using v14::shared::known_history_pins;
using v14::shared::node_compute_id;
using v14::shared::node_output;
using v14::shared::push_node_output;
using v14::shared::resolve_dataset_sink_input;
using v14::shared::resolve_dependency_ids;
using v14::shared::resolve_table_mappings;

using v14::shared::ContainerExtension;

// Validation format version 14.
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

}  // namespace tamric::data_science::v15::shared
