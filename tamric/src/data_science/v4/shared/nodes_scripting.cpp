/*
 * Instantiates the scripting compiler for NodeV2 and NodeV6, both with the
 * ScriptingComputationNode payload.
 */
#include "data_science/v4/shared/nodes_scripting_impl.h"

namespace tamric::data_science::v4::shared {

// Default arguments are not part of a function's type, so the last two parameters must be spelled
// out here.
template Status compile_scripting(const NodeV2&, const ScriptingComputationNode&, Elements&, const WorkerProtocols&,
                                  const NodeMapOf<NodeV2>&, ActivateEnvironment,
                                  std::optional<proto::ContainerNetworkAccess>);
template Status compile_scripting(const NodeV6&, const ScriptingComputationNode&, Elements&, const WorkerProtocols&,
                                  const NodeMapOf<NodeV6>&, ActivateEnvironment,
                                  std::optional<proto::ContainerNetworkAccess>);

}  // namespace tamric::data_science::v4::shared
