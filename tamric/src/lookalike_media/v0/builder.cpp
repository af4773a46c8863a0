/*
 * Turns a room record into the inputs of the graph and appends its nodes to a DataRoomBuilder. An
 * ingest is a pair of elements: a static node that holds the script, and a Python node that mounts
 * it and runs it. The matching-info and v0 ingest functions all go through add_ingest_pair, which
 * takes the attestation ids and protocols from the builder, so those must be set before the first
 * call.
 */
#include "lookalike_media/v0/builder.h"

#include <utility>

#include "lookalike_media/v0/graph.h"
#include "media_common/nodes.h"
#include "support/archive.h"

namespace tamric::lookalike_media::v0 {

GraphMembers graph_members(const DataRoomMembers& room) {
  // The download and overlap switches stop here: GraphMembers has no member for them, so no node
  // or grant built from it can depend on them.
  return {
      .driver_enclave_specification = room.driver_enclave_specification,
      .python_enclave_specification = room.python_enclave_specification,
      .matching_id_format = room.matching_id_format,
      .hash_matching_id_with = room.hash_matching_id_with,
      .enable_audit_log_retrieval = room.enable_audit_log_retrieval,
      .enable_dev_computations = room.enable_dev_computations,
      .leaf_rate_limit = std::nullopt,
      .authentication_root_certificate_pem = room.authentication_root_certificate_pem,
  };
}

std::string_view media_package_archive() { return support::archive("lookalike_media_v0"); }

proto::ContainerMountPoint package_mount(std::string_view package) {
  // For "pv_media_dcr-0.1.0" the file appears as "pv_media_dcr-0.1.0.tar.gz", while the node it
  // comes from is "pv_media_dcr" whatever the package.
  return {std::string(package) + ".tar.gz", "pv_media_dcr"};
}

proto::ContainerMountPoint package_mount() { return package_mount(traits().package); }

proto::ConfigurationElement build_static_content_node(std::string name, std::string_view content,
                                                      std::string_view attestation_id, std::uint32_t protocol) {
  return media_common::static_content_node(std::move(name), content, {attestation_id, protocol});
}

proto::ConfigurationElement build_python_node(std::vector<proto::ContainerMountPoint> mounts,
                                              std::vector<std::string> extra_dependencies, std::string name,
                                              std::string script_path, std::string_view attestation_id,
                                              std::uint32_t protocol, bool with_memory_settings) {
  // The last member of the spec has the opposite sense of the parameter, hence the negation.
  media_common::PythonNodeSpec spec{std::move(mounts), std::move(extra_dependencies), std::move(name),
                                    std::move(script_path), !with_memory_settings};
  return media_common::python_node(std::move(spec), false, {attestation_id, protocol});
}

void add_ingest_pair(DataRoomBuilder& builder, const std::string& name, std::string_view script,
                     std::vector<proto::ContainerMountPoint> data_mounts, std::vector<std::string> extra_dependencies,
                     proto::ContainerMountPoint package) {
  const std::string script_node = name + "_script";
  builder.elements.push_back(
      build_static_content_node(script_node, script, builder.driver_attestation_id, builder.driver_protocol));
  // The script comes first and the package last; the node's dependencies follow this order, so
  // reordering the mounts changes the compiled room.
  std::vector<proto::ContainerMountPoint> mounts{{"ingest.py", script_node}};
  for (auto& mount : data_mounts) mounts.push_back(std::move(mount));
  mounts.push_back(std::move(package));
  builder.elements.push_back(build_python_node(std::move(mounts), std::move(extra_dependencies), name,
                                               "/input/ingest.py", builder.python_attestation_id,
                                               builder.python_protocol, true));
}

Status add_ingest_node(DataRoomBuilder& builder, const std::string& name, std::string_view script,
                       const std::string& dataset) {
  // The leaf keeps its own name as path: "segments" is found at "/input/segments".
  add_ingest_pair(builder, name, script, {{dataset, dataset}}, {}, package_mount());
  return ok();
}

Status add_ingest_matching_info_node(DataRoomBuilder& builder) {
  add_ingest_matching_info_pair(builder, traits());
  return ok();
}

void add_ingest_matching_info_pair(DataRoomBuilder& builder, const GraphTraits& traits) {
  // "matching" is both mounted and waited for, so it is listed twice.
  add_ingest_pair(builder, "ingest_matching_info", script_text(traits, "ingest_matching_info.py"),
                  {{"audiences", "audiences_validation"}, {"matching", "matching"}},
                  {"audiences_validation_check", "matching"}, package_mount(traits.package));
}

}  // namespace tamric::lookalike_media::v0
