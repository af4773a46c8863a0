// The state in which a v0 or v1 AB media room's graph is built: the
// configuration elements in the order they are appended, each participant
// group's permissions and the names of the Python nodes. The node builders
// only append; compile turns the state into the data room. One
// implementation serves both versions: the payload type is a parameter.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ab_media/data_room/compute.h"
#include "feature/flags.h"
#include "media_common/node_names.h"
#include "proto/data_room.h"
#include "proto/permission.h"
#include "proto/worker_configuration.h"

namespace tamric::ab_media::v0 {

struct PythonNodeSpec {
  std::string name;         // the node's name and element id
  std::string script_path;  // the command is "python3" and this path
  std::vector<proto::ContainerMountPoint> mount_points;
  std::vector<std::string> dependencies;  // waited for besides the mounted nodes
};

template <typename Compute>
struct AbMediaGraphBuilder {
  std::string driver_attestation_id;
  std::string python_attestation_id;
  std::vector<proto::ConfigurationElement> elements;
  std::vector<proto::Permission> advertiser_permissions;
  std::vector<proto::Permission> publisher_permissions;
  std::vector<proto::Permission> observer_permissions;
  std::vector<proto::Permission> agency_permissions;
  std::vector<proto::Permission> data_partner_permissions;
  // The model-quality participant exists only when this list is not empty.
  std::vector<proto::Permission> model_quality_permissions;
  std::vector<std::string> python_node_names;  // in the order they were added
  const Compute& compute;                      // borrowed for one compile call
  const feature::FeatureList& features;        // borrowed for one compile call
  std::uint32_t driver_worker_protocol = 0;
  std::uint32_t python_worker_protocol = 0;

  // The ids, the protocols and the borrowed payload and features from the
  // room; everything else empty.
  AbMediaGraphBuilder(const Compute& compute, const feature::FeatureList& features);

  // A static content node of the driver enclave holding `content` (Raw, no
  // dependencies); not a Python node.
  void add_element(std::string name, std::string content);
  // A Python container node: "python3" + the script path, the mounts in
  // order, output "/output", both log flags set exactly when debug mode is on;
  // it depends on the mounted nodes, then on the listed ones (a node both
  // mounted and listed is named twice). Its name is recorded first.
  void add_python_node(PythonNodeSpec spec);
  // Each grant's permission, in grant order, to each marked group in the
  // order advertisers, publishers, observers, agencies, data partners,
  // model-quality participant; nothing is merged.
  void grant_permissions(std::vector<media_common::PermissionGrant> grants);
};

extern template struct AbMediaGraphBuilder<AbMediaComputeV0>;
extern template struct AbMediaGraphBuilder<AbMediaComputeV1>;

// The copy of one file of a Python node's output, for debugging: the node
// <node><suffix> on the Python enclave runs "sh -c 'cp
// /input/upstream/<file> /output/ 2> /dev/null || :'" over <node> mounted as
// "upstream" (an absent file leaves the output empty), both log flags on,
// outside any custom environment.
proto::ConfigurationElement diagnostic_node(std::string_view python_attestation_id,
                                            std::uint32_t python_worker_protocol, const std::string& node,
                                            std::string_view suffix, std::string_view file);

// Execute and retrieve on N_log, then on N_timer_report, for every group but
// the model-quality participant.
std::vector<media_common::PermissionGrant> diagnostic_node_grants(const std::string& node_name);

}  // namespace tamric::ab_media::v0
