/*
 * Turns one NodeV6 into configuration elements by branching on its kind. Leaves and the
 * computation kinds known to NodeV2 fall through to the version 4 compiler, while the four later
 * kinds go to the functions declared in nodes.h. compile_node enters the same path with the
 * settings of version 6.
 */
#include "data_science/v6/shared/node.h"

#include <string>
#include <vector>
#include <utility>
#include <variant>

#include "data_science/v6/shared/nodes.h"
#include "data_science/v5/shared/node.h"

namespace tamric::data_science::v6::shared {

Status compile_node_with(const NodeV6& node, Elements& elements, const WorkerProtocols& worker_protocols,
                         const NodeTableV6& nodes, const TableLeafRule& table_leaf_rule, bool force_spark_validation) {
  if (const auto* computation = std::get_if<ComputationNodeV6>(&node.kind.value)) {
    const auto& kind = computation->kind.value;
    // The case numbers are positions in the variant, and each must agree with its std::get index;
    // an alternative inserted before position 7 would shift them.
    switch (kind.index()) {
      case 7:
        return compile_preview(node, std::get<7>(kind), elements, nodes);
      case 8:
        return compile_import_connector(node, std::get<8>(kind), elements, worker_protocols, nodes);
      case 9:
        return compile_export_connector(node, std::get<9>(kind), elements, worker_protocols, nodes);
      case 10:
        return compile_dataset_sink(node, std::get<10>(kind), elements, worker_protocols, nodes);
      default:  // the kinds NodeV2 knows
        break;
    }
  }
  return v4::shared::compile_node_with(node, elements, worker_protocols, nodes, table_leaf_rule,
                                       force_spark_validation);
}

Status compile_node(const NodeV6& node, Elements& elements, const WorkerProtocols& worker_protocols,
                    const NodeTableV6& nodes) {
  // Version 6 keeps the table leaf rule of version 5.
  return compile_node_with(node, elements, worker_protocols, nodes, v5::shared::kTableLeafRule, false);
}

}  // namespace tamric::data_science::v6::shared
