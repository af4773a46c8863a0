/*
 * Appends a media insights room's nodes to a DataRoomBuilder that the caller lends and that is
 * changed in place. Most helpers add a static content node with a script on the driver enclave,
 * then a Python node on the Python enclave that mounts it by node name, so both places must use
 * the same name. Elements keep the order of the calls.
 */
#include "media_insights/v0/builder.h"

#include <utility>

#include "feature/flags.h"
#include "templates/embedded.h"

namespace tamric::media_insights::v0 {

// Scans the version's table from the start, so the first row wins if a node is listed twice.
std::string_view GraphVersion::script(std::string_view node) const {
  for (const NodeScript& row : scripts) {
    if (row.node == node) return templates::get(row.file);
  }
  panic("no script for the node " + std::string(node));
}

proto::ContainerMountPoint package_mount() { return {"pv_media_dcr.tar.gz", "pv_media_dcr"}; }
proto::ContainerMountPoint config_mount() { return {"lm_dcr_config.json", "lm_dcr_config.json"}; }

void add_static_content_node(DataRoomBuilder& builder, std::string name, std::string_view content) {
  builder.elements.push_back(media_common::static_content_node(std::move(name), content, builder.driver()));
}

void add_python_node(DataRoomBuilder& builder, PythonNodeSpec spec) {
  // The name has to be copied before the spec is moved into python_node below.
  builder.python_node_names.push_back(spec.name);
  const bool logs = feature::has_enable_debug_mode(builder.features);
  builder.elements.push_back(media_common::python_node(std::move(spec), logs, builder.python()));
}

void add_role_permissions(DataRoomBuilder& builder, const std::vector<PermissionGrant>& grants) {
  media_common::add_role_permissions(builder.permissions, grants);
}

void add_ingest_node(DataRoomBuilder& builder, const std::string& name, std::string_view script,
                     const std::string& dataset, bool validated, bool skip_resource_settings) {
  const std::string script_node = name + "_script";
  add_static_content_node(builder, script_node, script);
  PythonNodeSpec spec;
  // Each pair is the name seen under /input and the node that supplies it. With dataset "segments"
  // and validated set, "segments" is supplied by "segments_validation", so the script reads the
  // same path either way.
  spec.mounts = {{"ingest.py", script_node},
                 {dataset, validated ? dataset + "_validation" : dataset},
                 package_mount(),
                 config_mount()};
  // The check node is not mounted, so the wait for it has to be stated separately.
  if (validated) spec.extra_dependencies = {dataset + "_validation_check"};
  spec.name = name;
  spec.script_path = "/input/ingest.py";
  spec.skip_resource_settings = skip_resource_settings;
  add_python_node(builder, std::move(spec));
}

void add_ingest_matching_node(DataRoomBuilder& builder, std::string_view script, bool skip_resource_settings) {
  add_static_content_node(builder, "ingest_matching_script", script);
  PythonNodeSpec spec;
  spec.mounts = {{"ingest.py", "ingest_matching_script"},
                 {"ingest_audiences", "ingest_audiences"},
                 {"matching", "matching"},
                 package_mount(),
                 config_mount()};
  spec.name = "ingest_matching";
  spec.script_path = "/input/ingest.py";
  spec.skip_resource_settings = skip_resource_settings;
  add_python_node(builder, std::move(spec));
}

void add_ingest_audiences_report_node(DataRoomBuilder& builder) {
  // Goes straight into elements, bypassing add_python_node, so the name is not recorded and debug
  // mode adds no log or timer copies for it.
  builder.elements.push_back(media_common::container_node(
      "ingest_audiences_report",
      media_common::copy_task({"cp", "/input/upstream/report.json", "/output/report.json"}, "ingest_audiences"),
      {"ingest_audiences"}, builder.python()));
}

void add_retrieve_model_quality_report_node(DataRoomBuilder& builder, std::string_view script) {
  // This script node's name ends in ".py", unlike the "_script" nodes above; the mount below must
  // repeat it exactly.
  add_static_content_node(builder, "retrieve_model_quality_report_script.py", script);
  PythonNodeSpec spec;
  spec.mounts = {{"run.py", "retrieve_model_quality_report_script.py"},
                 {"score_users", "score_users"},
                 package_mount(),
                 config_mount()};
  spec.name = "retrieve_model_quality_report";
  spec.script_path = "/input/run.py";
  spec.skip_resource_settings = true;
  add_python_node(builder, std::move(spec));
}

}  // namespace tamric::media_insights::v0
