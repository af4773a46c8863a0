// The state in which a v0 media insights compilation collects its elements
// and the permissions of each participant role, and the builders that append
// the room's nodes to it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "media_common/node_names.h"
#include "media_common/nodes.h"
#include "media_common/participants.h"
#include "media_insights/compatibility/consumer_requirements.h"
#include "media_insights/v0/compute.h"
#include "proto/data_room.h"

namespace tamric::media_insights::v0 {

using media_common::PermissionGrant;
using media_common::PythonNodeSpec;

struct DataRoomBuilder {
  std::string driver_attestation_id;  // static content nodes run here
  std::string python_attestation_id;  // Python and container nodes run here
  std::vector<proto::ConfigurationElement> elements;
  media_common::RolePermissions permissions;
  // Every node added by add_python_node, in order: the nodes that get a log
  // and a timer report copy in debug mode.
  std::vector<std::string> python_node_names;
  const MediaInsightsComputeV0& compute;
  const compatibility::ConsumerRequirements& consumes;
  const std::vector<std::string>& features;
  std::uint32_t driver_protocol = 0;
  std::uint32_t python_protocol = 0;

  media_common::NodeEnclave driver() const { return {driver_attestation_id, driver_protocol}; }
  media_common::NodeEnclave python() const { return {python_attestation_id, python_protocol}; }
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
                     const std::string& dataset, bool validated);

// "ingest_matching_script" and "ingest_matching".
void add_ingest_matching_node(DataRoomBuilder& builder);

// "ingest_audiences_report": copies the report of "ingest_audiences", with
// both log flags on whatever the features. Not a Python node.
void add_ingest_audiences_report_node(DataRoomBuilder& builder);

// "retrieve_model_quality_report_script.py" and
// "retrieve_model_quality_report" (no resource settings).
void add_retrieve_model_quality_report_node(DataRoomBuilder& builder);

}  // namespace tamric::media_insights::v0
