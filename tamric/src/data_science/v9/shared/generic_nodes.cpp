// The generic node, kind and participant code of versions 4 to 8,
// instantiated for NodeV9 here, so that the units of the older versions do
// not grow with it.
#include "data_science/v4/shared/node_impl.h"
#include "data_science/v4/shared/nodes_matching_impl.h"
#include "data_science/v4/shared/nodes_s3_sink_impl.h"
#include "data_science/v4/shared/nodes_scripting_impl.h"
#include "data_science/v4/shared/nodes_synthetic_impl.h"
#include "data_science/v4/shared/participant_impl.h"
#include "data_science/v6/shared/nodes_impl.h"

namespace tamric::data_science::v4::shared {

// Explicit instantiations emit the NodeV9 code of templates whose bodies come from the included
// impl headers, so that other units can link against it.
TAMRIC_DS_V4_NODE_FUNCTIONS(NodeV9);
TAMRIC_DS_V4_PARTICIPANT_FUNCTIONS(NodeV9);
// The template argument is deduced from the written signature, which must therefore match the
// template's declaration. The last two parameters take the environment activator and the network
// rule that version 9's dispatch passes for scripting nodes.
template Status compile_scripting(const NodeV9&, const ScriptingComputationNodeV9&, Elements&, const WorkerProtocols&,
                                  const NodeMapOf<NodeV9>&, ActivateEnvironment,
                                  std::optional<proto::ContainerNetworkAccess>);
// Synthetic data, S3 sinks and matching have no case in version 9's own switch and go to version
// 4's generic dispatch instead.
template Status compile_synthetic_data(const NodeV9&, const SyntheticDataComputationNode&, Elements&,
                                       const WorkerProtocols&, const NodeMapOf<NodeV9>&);
template Status compile_s3_sink(const NodeV9&, const S3SinkComputationNode&, Elements&, const WorkerProtocols&,
                                const NodeMapOf<NodeV9>&);
template Status compile_matching(const NodeV9&, const MatchingComputationNode&, Elements&, const WorkerProtocols&,
                                 const NodeMapOf<NodeV9>&);

}  // namespace tamric::data_science::v4::shared

namespace tamric::data_science::v6::shared {

// An explicit instantiation has to stand in a namespace that encloses its template, hence the
// separate block for the version 6 functions.
template Status compile_preview(const NodeV9&, const PreviewComputationNode&, Elements&,
                                const v4::shared::NodeMapOf<NodeV9>&);
template Status compile_dataset_sink(const NodeV9&, const DatasetSinkComputationNode&, Elements&,
                                     const WorkerProtocols&, const v4::shared::NodeMapOf<NodeV9>&, SingleZipFile);
// The name resolve_dependency in v9/shared/node.h is a reference to this instance.
template Result<proto::DatasetSinkWorkerInput> resolve_dependency(const DatasetSinkInput&,
                                                                  const v4::shared::NodeMapOf<NodeV9>&, SingleZipFile);

}  // namespace tamric::data_science::v6::shared
