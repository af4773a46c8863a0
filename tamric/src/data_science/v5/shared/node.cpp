#include "data_science/v5/shared/node.h"

#include "validation/v3/mod.h"

namespace tamric::data_science::v5::shared {

Status compile_node(const NodeV2& node, v4::shared::Elements& elements, const v4::shared::WorkerProtocols& worker_protocols,
                    const v4::shared::NodeMap& nodes) {
  return v4::shared::compile_node_with(node, elements, worker_protocols, nodes,
                                       &validation::v3::build_validation_node);
}

}  // namespace tamric::data_science::v5::shared
