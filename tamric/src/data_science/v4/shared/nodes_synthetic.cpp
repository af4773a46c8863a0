/*
 * Instantiates the synthetic data compiler for NodeV2 and NodeV6, so callers need only the
 * declaration in nodes.h.
 */
#include "data_science/v4/shared/nodes_synthetic_impl.h"

namespace tamric::data_science::v4::shared {

template Status compile_synthetic_data(const NodeV2&, const SyntheticDataComputationNode&, Elements&, const WorkerProtocols&, const NodeMapOf<NodeV2>&);
template Status compile_synthetic_data(const NodeV6&, const SyntheticDataComputationNode&, Elements&, const WorkerProtocols&, const NodeMapOf<NodeV6>&);

}  // namespace tamric::data_science::v4::shared
