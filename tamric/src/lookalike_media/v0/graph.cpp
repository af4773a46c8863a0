#include "lookalike_media/v0/graph.h"

#include <string>
#include <utility>

#include "compiler/attestation_element.h"
#include "media_common/layouts.h"
#include "media_common/nodes.h"
#include "templates/embedded.h"
#include "validation/v2/mod.h"

namespace tamric::lookalike_media::v0 {

namespace {

using media_common::ParticipantMarks;
using proto::Permission;

// Advertiser, publisher, observer, agency.
using media_common::role_marks;
constexpr ParticipantMarks kEveryone = role_marks(true, true, true, true);
constexpr ParticipantMarks kAdvertiser = role_marks(true, false, false, false);
constexpr ParticipantMarks kPublisher = role_marks(false, true, false, false);
constexpr ParticipantMarks kAdvertiserAndAgency = role_marks(true, false, false, true);

std::string_view script(const std::string& node) { return templates::get("lookalike_media/v0/" + node + ".py"); }

// The node's output (or a leaf) under its own name.
proto::ContainerMountPoint own(std::string name) { return {name, name}; }

// One computation: its script node, which it mounts as `mounted_as` ahead of
// the other mounts, then (for the download only) the parameter it reads, then
// the Python node.
struct Computation {
  std::string name;
  std::string_view mounted_as;
  std::vector<proto::ContainerMountPoint> mounts;
  bool with_memory_settings;
  bool reads_requested_audience = false;
};

void add_computation(DataRoomBuilder& builder, Computation computation) {
  const std::string script_node = computation.name + "_script.py";
  builder.elements.push_back(build_static_content_node(script_node, script(computation.name),
                                                       builder.driver_attestation_id, builder.driver_protocol));
  if (computation.reads_requested_audience) {
    builder.elements.push_back(media_common::parameter_node("requested_audience.json", true));
  }
  std::vector<proto::ContainerMountPoint> mounts{{std::string(computation.mounted_as), script_node}};
  for (auto& mount : computation.mounts) mounts.push_back(std::move(mount));
  builder.elements.push_back(build_python_node(std::move(mounts), {}, computation.name,
                                               "/input/" + std::string(computation.mounted_as),
                                               builder.python_attestation_id, builder.python_protocol,
                                               computation.with_memory_settings));
}

std::vector<Computation> computations() {
  const auto archive = package_mount();
  const auto activated = own("activated_audiences.json");
  return {
      {"compute_relevant_users", "run.py", {own("ingest_embeddings"), own("ingest_segments"), archive}, true},
      {"overlap_basic", "run.py", {own("ingest_matching_info"), own("compute_relevant_users"), archive}, true},
      {"consentless_overlap_insights",
       "run.py",
       {own("compute_relevant_users"), own("ingest_matching_info"), own("ingest_demographics"),
        own("ingest_segments"), archive},
       true},
      {"score_users",
       "run.py",
       {own("ingest_demographics"), own("ingest_segments"), own("ingest_embeddings"), own("compute_relevant_users"),
        own("ingest_matching_info"), own("overlap_basic"), archive},
       false},
      {"create_activated_audiences", "run.py", {activated, own("score_users"), archive}, false},
      {"get_lookalike_audience",
       "run.py",
       {activated, own("requested_audience.json"), own("create_activated_audiences"), archive},
       false,
       true},
      {"modelled_audience_insights",
       "run.py",
       {own("create_activated_audiences"), own("ingest_segments"), own("ingest_demographics"),
        own("compute_relevant_users"), archive},
       true},
      {"modelled_audience_insights_view", "run.py", {own("modelled_audience_insights"), activated}, false},
      {"view_activated_audiences", "run.py", {activated}, false},
      {"view_published_activated_audiences", "view.py", {activated}, false},
      {"compute_audience_sizes", "run.py", {own("score_users"), archive}, false},
  };
}

// The download switches and the overlap switch grant nothing: the publisher's
// one download is gated by the advertiser publishing the audience.
std::vector<PermissionGrant> grants() {
  const std::string report = media_common::validation_report_node_id("audiences");
  std::vector<PermissionGrant> out{
      {Permission{proto::RetrieveDataRoomPermission{}}, kEveryone},
      {Permission{proto::RetrievePublishedDatasetsPermission{}}, kEveryone},
      {Permission{proto::UpdateDataRoomStatusPermission{}}, role_marks(true, true, false, true)},
      {Permission::execute_compute("consentless_overlap_insights"), kEveryone},
      {Permission::retrieve_compute_result("consentless_overlap_insights"), kEveryone},
  };
  for (const char* node : {"compute_audience_sizes", "modelled_audience_insights", "view_activated_audiences"}) {
    out.push_back({Permission::execute_compute(node), kAdvertiserAndAgency});
    out.push_back({Permission::retrieve_compute_result(node), kAdvertiserAndAgency});
  }
  for (const char* node :
       {"modelled_audience_insights_view", "get_lookalike_audience", "view_published_activated_audiences"}) {
    out.push_back({Permission::execute_compute(node), kPublisher});
    out.push_back({Permission::retrieve_compute_result(node), kPublisher});
  }
  out.push_back({Permission::leaf_crud("activated_audiences.json"), kAdvertiser});
  out.push_back({Permission::leaf_crud("audiences"), kAdvertiser});
  out.push_back({Permission::execute_compute(report), kAdvertiser});
  out.push_back({Permission::retrieve_compute_result(report), kAdvertiser});
  for (const char* leaf : {"matching", "segments", "demographics", "embeddings"}) {
    out.push_back({Permission::leaf_crud(leaf), kPublisher});
  }
  return out;
}

}  // namespace

Status build_nodes(DataRoomBuilder& builder) {
  const LookalikeMediaDataRoomV0& room = builder.data_room;

  // The driver specification first: of two bad ones, it is reported.
  builder.elements.push_back(TRY(tamric::compiler::attestation_element(
      builder.driver_attestation_id, room.driver_enclave_specification.attestation_proto_base64)));
  builder.elements.push_back(TRY(tamric::compiler::attestation_element(
      builder.python_attestation_id, room.python_enclave_specification.attestation_proto_base64)));

  // Data set leaves; the validation sub-graph of "audiences" follows its leaf.
  builder.elements.push_back(media_common::leaf_node("audiences", true));
  TRY(validation::v2::build_validation_node(
      builder.elements, "audiences", "audiences",
      media_common::audiences_validation_config(room.matching_id_format, room.hash_matching_id_with, true),
      builder.driver_attestation_id, builder.driver_protocol, builder.python_attestation_id,
      builder.python_protocol));
  builder.elements.push_back(media_common::leaf_node("matching", true));
  builder.elements.push_back(media_common::leaf_node("segments", true));
  builder.elements.push_back(media_common::leaf_node("demographics", false));
  builder.elements.push_back(media_common::leaf_node("embeddings", false));
  builder.elements.push_back(media_common::leaf_node("activated_audiences.json", false));

  TRY(add_ingest_node(builder, "ingest_demographics", script("ingest_demographics"), "demographics"));
  TRY(add_ingest_node(builder, "ingest_segments", script("ingest_segments"), "segments"));
  TRY(add_ingest_node(builder, "ingest_embeddings", script("ingest_embeddings"), "embeddings"));
  TRY(add_ingest_matching_info_node(builder));

  builder.elements.push_back(build_static_content_node("pv_media_dcr", media_package_archive(),
                                                       builder.driver_attestation_id, builder.driver_protocol));
  // Mounted by no node; the room carries it all the same.
  builder.elements.push_back(build_static_content_node("media_data_room_config.json", "{}",
                                                       builder.driver_attestation_id, builder.driver_protocol));

  for (auto& computation : computations()) add_computation(builder, std::move(computation));

  add_role_permissions(builder.permissions, grants());
  if (room.enable_audit_log_retrieval) {
    add_role_permissions(builder.permissions, {{Permission{proto::RetrieveAuditLogPermission{}}, kEveryone}});
  }
  if (room.enable_dev_computations) {
    add_role_permissions(builder.permissions,
                         {{Permission{proto::ExecuteDevelopmentComputePermission{}}, kPublisher}});
  }

  builder.elements.push_back(media_common::pv_pki_authentication_method(room.authentication_root_certificate_pem));
  return ok();
}

}  // namespace tamric::lookalike_media::v0
