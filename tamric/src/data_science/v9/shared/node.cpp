/*
 * Dispatches one NodeV9 to the function that compiles its kind. compile_node supplies version 9's
 * rule, while compile_node_with holds the dispatch itself and takes any rule, so later versions
 * can reuse it. Kinds with a case go to their own compiler; leaves and the remaining kinds go to
 * the generic version 4 code together with the rule's table leaf part.
 */
#include "data_science/v9/shared/node.h"

#include <utility>
#include <variant>

#include "data_science/v4/shared/nodes.h"
#include "data_science/v6/shared/nodes.h"
#include "data_science/v8/shared/node.h"
#include "data_science/v9/env/env.h"
#include "data_science/v9/shared/nodes.h"

namespace tamric::data_science::v9::shared {

// Version 8's table leaves, refusing a validation node that drops invalid
// rows before anything is appended.
const NodeRule kNodeRule{{v8::shared::kTableLeafRule.build_validation_node, v8::shared::kTableLeafRule.driver_protocol,
                          v4::shared::DropInvalidRows::kRefused},
                         "Snowflake import connector nodes are not supported in v9"};

std::string enclave_specification_missing_error(std::string_view id) {
  return "no enclave specification found for '" + std::string(id) + "'";
}

Status compile_node(const NodeV9& node, Elements& elements, const WorkerProtocols& worker_protocols,
                    const NodeTableV9& nodes, bool force_spark_validation) {
  return compile_node_with(node, elements, worker_protocols, nodes, force_spark_validation, kNodeRule);
}

Status compile_node_with(const NodeV9& node, Elements& elements, const WorkerProtocols& worker_protocols,
                         const NodeTableV9& nodes, bool force_spark_validation, const NodeRule& rule,
                         std::optional<ContainerExtension> container_extension) {
  // A leaf fails this test and goes straight to the generic call at the end.
  if (const auto* computation = std::get_if<ComputationNodeV9>(&node.kind.value)) {
    const auto& kind = computation->kind.value;
    // Cases are positions in the variant of ComputationNodeKindV9, and each std::get must repeat
    // its case's number, or it throws. Reordering the variant means renumbering both.
    switch (kind.index()) {
      case 2:  // scripting, which may run in a custom environment
        // Moving container_extension is fine because no other path reads it.
        return v4::shared::compile_scripting(node, std::get<2>(kind), elements, worker_protocols, nodes,
                                             &env::activate_environment, std::move(container_extension));
      case 7:
        return v6::shared::compile_preview(node, std::get<7>(kind), elements, nodes);
      case 8:
        // The whole rule goes along because its snowflake member decides between refusing and
        // building, and a builder compiles its nodes under that same rule.
        return compile_import_connector(node, std::get<8>(kind), elements, worker_protocols, nodes,
                                        force_spark_validation, rule);
      case 9:
        return compile_export_connector(node, std::get<9>(kind), elements, worker_protocols, nodes);
      case 10:
        return v6::shared::compile_dataset_sink(node, std::get<10>(kind), elements, worker_protocols, nodes,
                                                rule.single_zip_file);
      case 11:
        return compile_environment(node, std::get<11>(kind), elements, worker_protocols);
      default:  // the kinds the older generations know
        break;
    }
  }
  // Besides import connectors, this is the one path that receives force_spark_validation.
  return v4::shared::compile_node_with(node, elements, worker_protocols, nodes, rule.table_leaf,
                                       force_spark_validation);
}

}  // namespace tamric::data_science::v9::shared
