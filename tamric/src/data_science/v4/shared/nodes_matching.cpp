/*
 * Instantiates the matching compiler for NodeV2 and NodeV6, so that callers including only nodes.h
 * can link to it.
 */
#include "data_science/v4/shared/nodes_matching_impl.h"

namespace tamric::data_science::v4::shared {

template Status compile_matching(const NodeV2&, const MatchingComputationNode&, Elements&, const WorkerProtocols&, const NodeMapOf<NodeV2>&);
template Status compile_matching(const NodeV6&, const MatchingComputationNode&, Elements&, const WorkerProtocols&, const NodeMapOf<NodeV6>&);

}  // namespace tamric::data_science::v4::shared
