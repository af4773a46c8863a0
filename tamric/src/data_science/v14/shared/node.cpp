/*
 * Supplies version 14's row to version 9's node compiler and forwards to it. The row also points
 * to compile_snowflake_import, which itself takes a row and calls the same compiler for the two
 * nodes it builds, so compiling one import node re-enters that compiler.
 */
#include "data_science/v14/shared/node.h"

#include <utility>

#include "data_science/v12/shared/node.h"
#include "validation/v13/mod.h"

namespace tamric::data_science::v14::shared {

Result<proto::DatasetSinkWorkerInput> resolve_dataset_sink_input(const DatasetSinkInput& input,
                                                                 const NodeTableV9& nodes) {
  return v9::shared::resolve_dependency(input, nodes, v6::shared::SingleZipFile::kNamedAsDataSet);
}

// The validation format is fixed by the template argument, so this is the one place where version
// 13 enters the row; node_rule fills in the rest.
const v9::shared::NodeRule kNodeRule =
    node_rule(&v12::shared::build_table_validation<&validation::v13::build_validation_node>);

Status compile_node(const NodeV9& node, Elements& elements, const WorkerProtocols& worker_protocols,
                    const NodeTableV9& nodes, bool force_spark_validation) {
  return v9::shared::compile_node_with(node, elements, worker_protocols, nodes, force_spark_validation, kNodeRule);
}

Status compile_node(const NodeV9& node, Elements& elements, const WorkerProtocols& worker_protocols,
                    const NodeTableV9& nodes, bool force_spark_validation,
                    std::optional<ContainerExtension> container_extension) {
  return v9::shared::compile_node_with(node, elements, worker_protocols, nodes, force_spark_validation, kNodeRule,
                                       std::move(container_extension));
}

}  // namespace tamric::data_science::v14::shared
