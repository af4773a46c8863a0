// The definitions of AbMediaGraphBuilder's members, for the units that
// instantiate it: this folder's for the v0 and v1 payloads, later versions'
// for theirs (their build contexts extend this builder).
#pragma once

#include <utility>

#include "ab_media/v0/graph_builder.h"
#include "proto/codec.h"

namespace tamric::ab_media::v0 {

namespace graph_builder_detail {

inline std::string attestation_id(const compiler::EnclaveSpecificationV0& specification) {
  // An id of "x" gives "attestation_specification-x", the string each branch built here carries to
  // name its enclave.
  return "attestation_specification-" + specification.id;
}

// The same name becomes the node's name and the element's id. It is copied into the node first and
// moved into the element last; moving it earlier would leave one of the two without it.
inline proto::ConfigurationElement branch_element(std::string name, proto::ComputeNodeBranch branch) {
  proto::ComputeNode node;
  node.node_name = name;
  node.node = std::move(branch);
  return proto::ConfigurationElement{std::move(name), std::move(node)};
}

}  // namespace graph_builder_detail

// Inside the initializers, "compute" and "features" mean the parameters, so the ids can be derived
// although the reference members are bound later. Those members do not own anything: the caller's
// payload and features must outlive the builder.
template <typename Compute>
AbMediaGraphBuilder<Compute>::AbMediaGraphBuilder(const Compute& compute, const feature::FeatureList& features)
    : driver_attestation_id(graph_builder_detail::attestation_id(compute.driver_enclave_specification)),
      python_attestation_id(graph_builder_detail::attestation_id(compute.python_enclave_specification)),
      compute(compute),
      features(features),
      driver_worker_protocol(compute.driver_enclave_specification.worker_protocol),
      python_worker_protocol(compute.python_enclave_specification.worker_protocol) {}

template <typename Compute>
void AbMediaGraphBuilder<Compute>::add_element(std::string name, std::string content) {
  proto::StaticContentConfiguration file;
  file.configuration = proto::StaticContent{std::move(content)};
  proto::ComputeNodeBranch branch;
  // The branch carries its worker's configuration as length-delimited bytes, so the content must
  // be in place before this call.
  branch.config = proto::encode_length_delimited(file);
  branch.output_format = proto::ComputeNodeFormat::Raw;
  branch.protocol = proto::ComputeNodeProtocol{driver_worker_protocol};
  branch.attestation_specification_id = driver_attestation_id;
  elements.push_back(graph_builder_detail::branch_element(std::move(name), std::move(branch)));
}

template <typename Compute>
void AbMediaGraphBuilder<Compute>::add_python_node(PythonNodeSpec spec) {
  // The name is copied here because the last statement moves it out of the spec.
  python_node_names.push_back(spec.name);
  const bool debug = feature::has_enable_debug_mode(features);
  proto::ComputeNodeBranch branch;
  // Mount dependencies are copied, since the mounts themselves still go into the task below; this
  // loop must therefore run before they are moved. The listed dependencies are not needed again
  // and are moved. Mounts on A and B with B also listed give A, B, B.
  for (const auto& mount : spec.mount_points) branch.dependencies.push_back(mount.dependency);
  for (auto& dependency : spec.dependencies) branch.dependencies.push_back(std::move(dependency));

  proto::ContainerTaskConfiguration task;
  task.command = {"python3", std::move(spec.script_path)};
  task.mount_points = std::move(spec.mount_points);
  task.output_path = "/output";
  task.include_logs_on_error = debug;
  task.include_logs_on_success = debug;
  proto::ContainerWorkerConfiguration container;
  container.task = std::move(task);

  // Encoding takes a snapshot: a change to the container after this line would not reach the node.
  branch.config = proto::encode_length_delimited(container);
  branch.output_format = proto::ComputeNodeFormat::Zip;
  branch.protocol = proto::ComputeNodeProtocol{python_worker_protocol};
  branch.attestation_specification_id = python_attestation_id;
  elements.push_back(graph_builder_detail::branch_element(std::move(spec.name), std::move(branch)));
}

template <typename Compute>
void AbMediaGraphBuilder<Compute>::grant_permissions(std::vector<media_common::PermissionGrant> grants) {
  // The marks are tested independently, so one grant can reach several groups, each getting its
  // own copy. A grant marked for advertisers and agencies adds one entry to each of those two
  // lists; one with no marks adds nothing.
  for (const auto& grant : grants) {
    const auto& marks = grant.marks;
    if (marks.advertisers) advertiser_permissions.push_back(grant.permission);
    if (marks.publishers) publisher_permissions.push_back(grant.permission);
    if (marks.observers) observer_permissions.push_back(grant.permission);
    if (marks.agencies) agency_permissions.push_back(grant.permission);
    if (marks.data_partners) data_partner_permissions.push_back(grant.permission);
    // A single grant with this mark makes the list non-empty and so brings the model-quality
    // participant into being.
    if (marks.model_quality) model_quality_permissions.push_back(grant.permission);
  }
}

}  // namespace tamric::ab_media::v0
