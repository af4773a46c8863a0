// The container-based, sink and refused computation kinds of a v4 to v7 node:
// scripting, synthetic data, S3 sink, matching and post. Branches of
// compile_node; each appends its elements in order, or stops at the first
// failure (elements appended before it are abandoned with the compilation).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data_science/computation_kind.h"
#include "data_science/node.h"
#include "data_science/v4/shared/maps.h"
#include "error.h"
#include "proto/worker_configuration.h"

namespace tamric::data_science::v4::shared {

// Appends the mounts of a custom Python environment (its creation output
// and activation script) and returns the command that runs /input/<script>
// inside it; the version whose payloads name environments provides it.
using ActivateEnvironment = std::vector<std::string> (*)(std::string_view environment_id,
                                                         std::string_view activation_id,
                                                         std::string_view script_file_name,
                                                         std::vector<proto::ContainerMountPoint>& mount_points);

// Python or R program with additional scripts below "code/"; a Python
// program runs inside the safe-error wrapper. Scripting is the payload of the
// node generation (ScriptingComputationNode or ScriptingComputationNodeV9);
// a V9 Python program naming a custom environment runs inside it through
// activate_environment, which that caller must give. network_access goes
// into the container's task as it is; only the containers that the compiler
// builds for its own programs carry one (no input sets it).
template <typename Node, typename Scripting>
Status compile_scripting(const Node& node, const Scripting& scripting, Elements& elements,
                         const WorkerProtocols& worker_protocols, const NodeMapOf<Node>& nodes,
                         ActivateEnvironment activate_environment = nullptr,
                         std::optional<proto::ContainerNetworkAccess> network_access = std::nullopt);

// "generate-synth-data" over the output of one node.
template <typename Node>
Status compile_synthetic_data(const Node& node, const SyntheticDataComputationNode& synthetic, Elements& elements,
                              const WorkerProtocols& worker_protocols, const NodeMapOf<Node>& nodes);

template <typename Node>
Status compile_s3_sink(const Node& node, const S3SinkComputationNode& sink, Elements& elements,
                       const WorkerProtocols& worker_protocols, const NodeMapOf<Node>& nodes);

// Five elements: configuration, match.py, the match task, match_filter.py,
// and the filter task that carries the node's name.
template <typename Node>
Status compile_matching(const Node& node, const MatchingComputationNode& matching, Elements& elements,
                        const WorkerProtocols& worker_protocols, const NodeMapOf<Node>& nodes);

// Each serves NodeV2 and NodeV6 (instantiated beside its definition).

// Always "Post computation nodes no longer supported".
Status compile_post(const PostComputationNode& post);

}  // namespace tamric::data_science::v4::shared
