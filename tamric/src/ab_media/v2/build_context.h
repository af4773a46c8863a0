// The state in which a v2 to v6 AB media room's graph is built: v0's graph
// builder (ids, protocols, elements, the six group lists, the Python node
// names, the borrowed payload and features) whose Python nodes run their
// script inside the room's custom Python environment. Every Python node and
// static content node of a v2/v3 graph goes through it; the other elements
// (leaves, parameters, copies, attestation, environment and validation
// nodes) are appended to `elements` directly.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ab_media/data_room/compute.h"
#include "ab_media/v0/graph_builder.h"
#include "error.h"
#include "media_common/node_names.h"
#include "proto/worker_configuration.h"

namespace tamric::ab_media::v2 {

// The environment every Python node runs in; the graph builds it (its
// creation nodes come before the first Python node).
inline constexpr std::string_view kPythonEnvironment = "pv_media_dcr_python";

struct PythonNodeSpec {
  std::string name;         // the node's name and element id
  std::string script_path;  // "/input/<file>"; a mount must place <file>
  std::vector<proto::ContainerMountPoint> mounts;
};

template <typename Compute>
struct AbMediaBuildContext : v0::AbMediaGraphBuilder<Compute> {
  using v0::AbMediaGraphBuilder<Compute>::AbMediaGraphBuilder;

  // A static content node of the driver enclave (Raw, no dependencies).
  void add_static_content_node(std::string name, std::string content) {
    this->add_element(std::move(name), std::move(content));
  }
  // Each grant's permission to each marked group, in grant order.
  void add_permissions(std::vector<media_common::PermissionGrant> grants) {
    this->grant_permissions(std::move(grants));
  }
  // Appends <name>_env_activation_script, then the node: "bash
  // /input/env_activation.sh /input/<file>" with the spec's mounts followed
  // by "custom_environment" and "env_activation.sh", output "/output",
  // both log flags set exactly in debug mode, depending on every mounted
  // node in mount order. <file> is the script path's last component (a
  // trailing "/" ignored): "Unable to get file name" when there is none
  // ("/", "", a path ending in ".."), "Unable to convert file name to
  // string" when it is not UTF-8; the activation element is then already
  // appended.
  Status add_python_node(PythonNodeSpec spec);
};

extern template struct AbMediaBuildContext<AbMediaComputeV2>;
extern template struct AbMediaBuildContext<AbMediaComputeV3>;
extern template struct AbMediaBuildContext<media_common::ComputeMembers>;

// The file name a script path ends in, or the failure add_python_node gives.
Result<std::string> script_file_name(std::string_view script_path);

}  // namespace tamric::ab_media::v2

extern template struct tamric::ab_media::v0::AbMediaGraphBuilder<tamric::ab_media::AbMediaComputeV2>;
extern template struct tamric::ab_media::v0::AbMediaGraphBuilder<tamric::ab_media::AbMediaComputeV3>;
extern template struct tamric::ab_media::v0::AbMediaGraphBuilder<tamric::media_common::ComputeMembers>;
