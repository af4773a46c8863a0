/*
 * Compiles one node of a v15 room or commit by handing it to version 9's compile_node_with
 * together with this version's node rule. Both overloads pass the same rule and differ only in the
 * container extension.
 */
#include "data_science/v15/shared/node.h"

#include <utility>

#include "data_science/v12/shared/node.h"
#include "validation/v14/mod.h"

namespace tamric::data_science::v15::shared {

// Version 12's table validation takes the validation builder as a template argument, so format 14
// is fixed at compile time.
const v9::shared::NodeRule kNodeRule = v14::shared::node_rule(
    &v12::shared::build_table_validation<&validation::v14::build_validation_node>);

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

}  // namespace tamric::data_science::v15::shared
