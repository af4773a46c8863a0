// The state in which a media insights compilation (v0 and the versions
// built on its graph) collects its elements and the permissions of each
// participant role, and the builders that append the room's nodes to it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/attestation_element.h"
#include "compiler/enclave_specification.h"
#include "error.h"
#include "media_common/model_evaluation.h"
#include "media_common/node_names.h"
#include "media_common/nodes.h"
#include "media_common/participants.h"
#include "media_insights/compatibility/consumer_requirements.h"
#include "proto/data_room.h"
#include "validation_config/format_type.h"
#include "validation_config/validation_config.h"

namespace tamric::media_insights::v0 {

using media_common::PermissionGrant;
using media_common::PythonNodeSpec;

// The members of a room's compute payload that the graph reads. The
// sixteen-member payloads (v0, v1) and the seventeen-member ones (v2 on)
// give them alike; the payload outlives the view.
struct GraphPayload {
  template <typename Compute>
  GraphPayload(const Compute& compute)  // NOLINT(google-explicit-constructor): a view of any payload
      : matching_id_format(compute.matching_id_format),
        hash_matching_id_with(compute.hash_matching_id_with),
        model_evaluation(compute.model_evaluation),
        authentication_root_certificate_pem(compute.authentication_root_certificate_pem),
        driver_enclave_specification(compute.driver_enclave_specification),
        python_enclave_specification(compute.python_enclave_specification),
        rate_limit_publish_data_window_seconds(compute.rate_limit_publish_data_window_seconds),
        rate_limit_publish_data_num_per_window(compute.rate_limit_publish_data_num_per_window) {}

  validation_config::FormatType matching_id_format;
  const std::optional<validation_config::HashingAlgorithm>& hash_matching_id_with;
  const std::optional<media_common::ModelEvaluationConfig>& model_evaluation;
  const std::string& authentication_root_certificate_pem;
  const compiler::EnclaveSpecificationV0& driver_enclave_specification;
  const compiler::EnclaveSpecificationV0& python_enclave_specification;
  std::uint32_t rate_limit_publish_data_window_seconds;
  std::uint32_t rate_limit_publish_data_num_per_window;
};

struct DataRoomBuilder {
  std::string driver_attestation_id;  // static content nodes run here
  std::string python_attestation_id;  // Python and container nodes run here
  std::vector<proto::ConfigurationElement> elements;
  media_common::RolePermissions permissions;
  // Every node added by add_python_node, in order: the nodes that get a log
  // and a timer report copy in debug mode.
  std::vector<std::string> python_node_names;
  GraphPayload compute;
  const compatibility::ConsumerRequirements& consumes;
  const std::vector<std::string>& features;
  std::uint32_t driver_protocol = 0;
  std::uint32_t python_protocol = 0;

  media_common::NodeEnclave driver() const { return {driver_attestation_id, driver_protocol}; }
  media_common::NodeEnclave python() const { return {python_attestation_id, python_protocol}; }
};

// An empty builder for a room: the attestation ids and worker protocols of
// its two enclave specifications, the payload, features and requirements
// lent for the compilation.
template <typename Compute>
DataRoomBuilder make_builder(const Compute& compute, const std::vector<std::string>& features,
                             const compatibility::ConsumerRequirements& consumes) {
  return DataRoomBuilder{
      .driver_attestation_id = compiler::attestation_element_id(compute.driver_enclave_specification.id),
      .python_attestation_id = compiler::attestation_element_id(compute.python_enclave_specification.id),
      .elements = {},
      .permissions = {},
      .python_node_names = {},
      .compute = compute,
      .consumes = consumes,
      .features = features,
      .driver_protocol = compute.driver_enclave_specification.worker_protocol,
      .python_protocol = compute.python_enclave_specification.worker_protocol,
  };
}

// The script of one Python node: the node's name and the template file the
// room carries as its script.
struct NodeScript {
  std::string_view node;
  std::string_view file;  // under tamric/templates/
};

// Appends the validation sub-graph of "audiences", with this configuration,
// right after its leaf.
using AudiencesValidation = Status (*)(DataRoomBuilder& builder, const validation_config::ValidationConfigV0& config);

// What a version puts into the graph besides its nodes: the text of
// "lm_dcr_config.json", the package archive and each Python node's script;
// and, for the versions after v3, how the audiences are validated and
// whether the first nodes ask for memory.
struct GraphVersion {
  std::string config;
  std::string_view archive;
  std::span<const NodeScript> scripts;
  // The validation v2 sub-graph when null.
  AudiencesValidation validate_audiences = nullptr;
  // The ingest nodes and "compute_relevant_users", "overlap_basic" and
  // "compute_overlap_statistics" ask for the memory settings (v0 to v3).
  bool early_memory_settings = true;

  // The script text of a node; every node the graph adds has one (panics
  // otherwise: a fault of the version's table, not of any input).
  std::string_view script(std::string_view node) const;
};

// Mount points every package-using node shares.
proto::ContainerMountPoint package_mount();  // ("pv_media_dcr.tar.gz", "pv_media_dcr")
proto::ContainerMountPoint config_mount();   // ("lm_dcr_config.json", "lm_dcr_config.json")

void add_static_content_node(DataRoomBuilder& builder, std::string name, std::string_view content);

// Records the name; both container log flags follow the debug mode flag.
void add_python_node(DataRoomBuilder& builder, PythonNodeSpec spec);

void add_role_permissions(DataRoomBuilder& builder, const std::vector<PermissionGrant>& grants);

// name + "_script" (the script) and name, which reads `dataset` mounted under
// its own name: the validated copy dataset + "_validation" (and waits for
// dataset + "_validation_check") when `validated`, else the leaf itself.
void add_ingest_node(DataRoomBuilder& builder, const std::string& name, std::string_view script,
                     const std::string& dataset, bool validated, bool skip_resource_settings = false);

// "ingest_matching_script" (holding `script`) and "ingest_matching".
void add_ingest_matching_node(DataRoomBuilder& builder, std::string_view script,
                              bool skip_resource_settings = false);

// "ingest_audiences_report": copies the report of "ingest_audiences", with
// both log flags on whatever the features. Not a Python node.
void add_ingest_audiences_report_node(DataRoomBuilder& builder);

// "retrieve_model_quality_report_script.py" (holding `script`) and
// "retrieve_model_quality_report" (no resource settings).
void add_retrieve_model_quality_report_node(DataRoomBuilder& builder, std::string_view script);

}  // namespace tamric::media_insights::v0
