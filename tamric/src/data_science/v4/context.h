// The commit compile context of version 4 (the family's record over NodeV2
// and v4 commits), and what a version hands to the compilation steps that
// versions 4 to 8 share.
#pragma once

#include <vector>

#include "data_science/commit_compile_context.h"
#include "data_science/participant.h"
#include "data_science/v4/shared/maps.h"
#include "error.h"
#include "proto/permission.h"

namespace tamric::data_science::v4 {

using CommitHistoryEntryV4 = data_science::CommitHistoryEntryV4;
using CommitCompileContextV4 = data_science::CommitCompileContextV4;

// The node and participant compilers of a version whose nodes are Node
// (NodeV2 for versions 4 and 5, NodeV6 for versions 6 to 8). The room
// compiler hands its "enableForceSparkValidation" to compile_node (false for
// a configuration without it); the commit compiler always false.
template <typename Node>
struct VersionCompilersOf {
  Status (*compile_node)(const Node& node, shared::Elements& elements, const shared::WorkerProtocols& worker_protocols,
                         const shared::NodeMapOf<Node>& nodes, bool force_spark_validation);
  Status (*compile_participant)(const Participant& participant, std::vector<proto::Permission> base_permissions,
                                shared::Elements& elements, const shared::NodeMapOf<Node>& nodes);
};
using VersionCompilers = VersionCompilersOf<NodeV2>;

// The node compiler of a version whose tables cannot force Spark, in the
// shape VersionCompilersOf takes.
template <typename Node, Status (*CompileNode)(const Node&, shared::Elements&, const shared::WorkerProtocols&,
                                               const shared::NodeMapOf<Node>&)>
Status never_forcing_spark(const Node& node, shared::Elements& elements,
                           const shared::WorkerProtocols& worker_protocols, const shared::NodeMapOf<Node>& nodes,
                           bool /*force_spark_validation*/) {
  return CompileNode(node, elements, worker_protocols, nodes);
}

}  // namespace tamric::data_science::v4
