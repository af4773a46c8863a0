#include "data_science/v6/shared/node.h"

#include <string_view>
#include <utility>
#include <variant>

#include "validation/v3/mod.h"

namespace tamric::data_science::v6::shared {

namespace {

// The kinds NodeV6 adds to NodeV2, by their index in ComputationNodeKindV6.
constexpr std::size_t kFirstNewKind = 7;
constexpr std::string_view kNewKindNames[] = {"preview", "importConnector", "exportConnector", "datasetSink"};

}  // namespace

Status compile_node_with(NodeV6 node, Elements& elements, const WorkerProtocols& worker_protocols,
                         const NodeTableV6& nodes, ValidationBuilder build_validation_node) {
  if (const auto* computation = std::get_if<ComputationNodeV6>(&node.kind.value)) {
    const std::size_t kind = computation->kind.value.index();
    if (kind >= kFirstNewKind) {
      return fail("Computation nodes of kind '" + std::string(kNewKindNames[kind - kFirstNewKind]) +
                  "' are not supported by this build yet");
    }
  }
  return v4::shared::compile_node_with(std::move(node), elements, worker_protocols, nodes, build_validation_node);
}

Status compile_node(NodeV6 node, Elements& elements, const WorkerProtocols& worker_protocols,
                    const NodeTableV6& nodes) {
  return compile_node_with(std::move(node), elements, worker_protocols, nodes, &validation::v3::build_validation_node);
}

}  // namespace tamric::data_science::v6::shared
