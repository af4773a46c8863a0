/*
 * Appends the nodes, attestation elements and permissions of a room to a DataRoomBuilder, which is
 * the state that all steps share. The feature flags in the builder decide which optional nodes
 * exist, and the GraphVersion supplies the configuration, archive and scripts. build_nodes sets
 * the order: data leaves, ingest and overlap, then lookalike, insights and audience nodes, the
 * quality report, debug copies, grants and the authentication method. Nodes and their grants are
 * added by separate functions that test the same flags, so a change to one condition has to be
 * made in both places.
 */
#include "media_insights/v0/graph.h"

#include <optional>
#include <utility>

#include "compiler/attestation_element.h"
#include "feature/flags.h"
#include "media_common/layouts.h"
#include "validation/v2/mod.h"

namespace tamric::media_insights::v0 {

namespace {

using media_common::ParticipantMarks;
using proto::Permission;

// Advertiser, publisher, observer, agency.
using media_common::role_marks;
constexpr ParticipantMarks kEveryone = role_marks(true, true, true, true);

proto::ContainerMountPoint own(std::string name) { return own_mount(std::move(name)); }

// For the usual case where nothing stands between a script's content node and the Python node that
// runs it. Where another element must come between them, add_script and add_python_node are called
// separately.
void add_script_node(DataRoomBuilder& builder, const GraphVersion& version, const std::string& name,
                     std::string_view mounted_as, std::vector<proto::ContainerMountPoint> mounts,
                     bool skip_resource_settings) {
  add_python_node(builder,
                  add_script(builder, version, name, mounted_as, std::move(mounts), skip_resource_settings));
}

// Grants for the nodes that every room has, whatever its flags. Roles differ in small ways: an
// agency may update the room status and read the ingest report like the advertiser, but cannot
// write the "audiences" leaf, and an observer can do neither.
std::vector<PermissionGrant> base_grants() {
  const std::string report = media_common::validation_report_node_id("audiences");
  return {
      {Permission{proto::RetrieveDataRoomPermission{}}, kEveryone},
      {Permission{proto::RetrievePublishedDatasetsPermission{}}, kEveryone},
      {Permission{proto::UpdateDataRoomStatusPermission{}}, role_marks(true, true, false, true)},
      {Permission::execute_compute("compute_overlap_statistics"), kEveryone},
      {Permission::retrieve_compute_result("compute_overlap_statistics"), kEveryone},
      {Permission::leaf_crud("audiences"), role_marks(true, false, false, false)},
      {Permission::execute_compute(report), role_marks(true, false, false, false)},
      {Permission::retrieve_compute_result(report), role_marks(true, false, false, false)},
      {Permission::leaf_crud("matching"), role_marks(false, true, false, false)},
      {Permission::leaf_crud("segments"), role_marks(false, true, false, false)},
      {Permission::leaf_crud("demographics"), role_marks(false, true, false, false)},
      {Permission::leaf_crud("embeddings"), role_marks(false, true, false, false)},
      {Permission::execute_compute("ingest_audiences_report"), role_marks(true, false, false, true)},
      {Permission::retrieve_compute_result("ingest_audiences_report"), role_marks(true, false, false, true)},
      {Permission{proto::RetrieveAuditLogPermission{}}, kEveryone},
      {Permission{proto::ExecuteDevelopmentComputePermission{}}, role_marks(false, true, false, false)},
  };
}

// Gives all four roles both halves of using a node: running it and reading its result are separate
// permissions, and one without the other is not enough to get the output.
std::vector<PermissionGrant> execute_and_retrieve(const std::string& node) {
  return {{Permission::execute_compute(node), kEveryone}, {Permission::retrieve_compute_result(node), kEveryone}};
}

// Belongs to the nodes built when lookalike or retargeting is on. All roles may run
// compute_available_audiences, but only advertiser and agency may read its result. The user list
// goes the other way and is granted to the publisher alone.
std::vector<PermissionGrant> audience_grants() {
  return {
      {Permission::execute_compute("get_audiences_for_publisher"), role_marks(false, true, false, false)},
      {Permission::retrieve_compute_result("get_audiences_for_publisher"), role_marks(false, true, false, false)},
      {Permission::leaf_crud("activated_audiences.json"), role_marks(true, false, false, true)},
      {Permission::execute_compute("compute_available_audiences"), kEveryone},
      {Permission::retrieve_compute_result("compute_available_audiences"), role_marks(true, false, false, true)},
      {Permission::execute_compute("get_audiences_for_advertiser"), role_marks(true, false, false, true)},
      {Permission::retrieve_compute_result("get_audiences_for_advertiser"), role_marks(true, false, false, true)},
      {Permission::execute_compute("get_audience_user_list"), role_marks(false, true, false, false)},
      {Permission::retrieve_compute_result("get_audience_user_list"), role_marks(false, true, false, false)},
  };
}

// The log or timer report copy of a Python node's output.
proto::ConfigurationElement debug_copy_node(const DataRoomBuilder& builder, const std::string& node,
                                            std::string_view suffix, std::string_view file) {
  // The final "|| :" makes the shell command succeed even if the copy fails, and the redirect
  // drops cp's message. A node that wrote no timer report thus gets a copy node with empty output,
  // not a failing one.
  std::string copy = "cp /input/upstream/" + std::string(file) + " /output/ 2> /dev/null || :";
  return media_common::container_node(node + std::string(suffix),
                                      media_common::copy_task({"sh", "-c", std::move(copy)}, node), {node},
                                      builder.python());
}

}  // namespace

// Uses the node's name as its mount path too, so a script finds the output of "overlap_basic" at
// /input/overlap_basic. Renaming a node therefore also changes the path its readers have to open.
proto::ContainerMountPoint own_mount(std::string name) { return {name, name}; }

// Appends only the script's content node and returns the description of the Python node; the
// caller still has to pass that to add_python_node. For "score_users" mounted as "run.py", the
// content node is "score_users_script.py" and the path to run is /input/run.py.
PythonNodeSpec add_script(DataRoomBuilder& builder, const GraphVersion& version, const std::string& name,
                          std::string_view mounted_as, std::vector<proto::ContainerMountPoint> mounts,
                          bool skip_resource_settings) {
  const std::string script_node = name + "_script.py";
  add_static_content_node(builder, script_node, version.script(name));
  PythonNodeSpec spec;
  // The script's own mount comes first, ahead of the caller's mounts, which keep their order.
  spec.mounts.push_back({std::string(mounted_as), script_node});
  for (auto& mount : mounts) spec.mounts.push_back(std::move(mount));
  spec.name = name;
  spec.script_path = "/input/" + std::string(mounted_as);
  spec.skip_resource_settings = skip_resource_settings;
  return spec;
}

std::vector<PermissionGrant> debug_node_permissions(const std::string& name) {
  return media_common::log_and_timer_report_grants({name});
}

// Lays down the part of the graph that does not depend on lookalike, retargeting or insights. A
// failing TRY returns with the elements added so far still in the builder, so a caller must drop
// the builder on error.
Status add_nodes_through_overlap(DataRoomBuilder& builder, const GraphVersion& version) {
  const GraphPayload& compute = builder.compute;
  const std::vector<std::string>& features = builder.features;

  add_static_content_node(builder, "lm_dcr_config.json", version.config);
  add_static_content_node(builder, "pv_media_dcr", version.archive);

  // The driver specification first: of two bad ones, it is reported.
  builder.elements.push_back(TRY(compiler::attestation_element(
      builder.driver_attestation_id, compute.driver_enclave_specification.attestation_proto_base64)));
  builder.elements.push_back(TRY(compiler::attestation_element(
      builder.python_attestation_id, compute.python_enclave_specification.attestation_proto_base64)));

  // Data set leaves; the validation sub-graph of "audiences" follows its leaf.
  std::optional<proto::RateLimitingConfig> rate_limit;
  // The payload carries both limit values even when the flag is off, so the flag alone decides;
  // without it the optional stays empty and the leaves are given no limit.
  if (feature::has_enable_rate_limiting_on_publish_dataset(features)) {
    rate_limit = media_common::window_rate_limit(compute.rate_limit_publish_data_window_seconds,
                                                 compute.rate_limit_publish_data_num_per_window);
  }
  builder.elements.push_back(media_common::leaf_node("audiences", true, rate_limit));
  const validation_config::ValidationConfigV0 audiences =
      media_common::audiences_validation_config(compute.matching_id_format, compute.hash_matching_id_with, false);
  // A version that brings its own validator has it run in place of the v2 sub-graph, at the same
  // position in the element list and with the same configuration.
  if (version.validate_audiences != nullptr) {
    TRY(version.validate_audiences(builder, audiences));
  } else {
    TRY(validation::v2::build_validation_node(builder.elements, "audiences", "audiences", audiences,
                                              builder.driver_attestation_id, builder.driver_protocol,
                                              builder.python_attestation_id, builder.python_protocol));
  }
  builder.elements.push_back(media_common::leaf_node("matching", true, rate_limit));
  builder.elements.push_back(media_common::leaf_node("segments", false, rate_limit));
  builder.elements.push_back(media_common::leaf_node("demographics", false, rate_limit));
  builder.elements.push_back(media_common::leaf_node("embeddings", false, rate_limit));
  // Passed no rate limit, even when the flag is on, unlike the five data leaves above.
  builder.elements.push_back(media_common::leaf_node("activated_audiences.json", false));

  // Reaches only the ingest and overlap nodes of this function. The lookalike, insights and
  // audience nodes pass fixed values, so early_memory_settings does not affect them.
  const bool skip = !version.early_memory_settings;
  add_ingest_node(builder, "ingest_demographics", version.script("ingest_demographics"), "demographics", false, skip);
  add_ingest_node(builder, "ingest_segments", version.script("ingest_segments"), "segments", false, skip);
  add_ingest_node(builder, "ingest_embeddings", version.script("ingest_embeddings"), "embeddings", false, skip);
  add_ingest_node(builder, "ingest_audiences", version.script("ingest_audiences"), "audiences", true, skip);
  add_ingest_matching_node(builder, version.script("ingest_matching"), skip);
  add_ingest_audiences_report_node(builder);

  const auto package = package_mount();
  const auto config = config_mount();
  // Each of these three nodes mounts only nodes appended before it. compute_overlap_statistics
  // reads nothing but overlap_basic besides package and configuration, so it comes last.
  add_script_node(builder, version, "compute_relevant_users", "run.py",
                  {own("ingest_embeddings"), own("ingest_segments"), package, config}, skip);
  add_script_node(builder, version, "overlap_basic", "run.py",
                  {own("ingest_matching"), own("ingest_audiences"), package, config}, skip);
  add_script_node(builder, version, "compute_overlap_statistics", "run.py", {own("overlap_basic"), package, config},
                  skip);
  return ok();
}

// Extends the common graph with the optional features. The overlap part has to run first, because
// the nodes below mount its ingest nodes, compute_relevant_users and overlap_basic.
Status add_nodes_through_audience_user_list(DataRoomBuilder& builder, const GraphVersion& version) {
  TRY(add_nodes_through_overlap(builder, version));
  const std::vector<std::string>& features = builder.features;
  const bool lookalike = feature::has_enable_lookalike(features);
  const bool retargeting = feature::has_enable_retargeting(features);
  const bool insights = feature::has_enable_insights(features);
  const auto package = package_mount();
  const auto config = config_mount();
  // A chain of three: the training data feeds the scores, and the scores together with the
  // activated audiences feed the stored users. score_users and persist_lookalike_audience_users
  // are mounted again below, in each case only under this same flag.
  if (lookalike) {
    add_script_node(builder, version, "prepare_training_data", "run.py",
                    {own("ingest_demographics"), own("ingest_segments"), own("ingest_embeddings"),
                     own("compute_relevant_users"), own("ingest_matching"), own("overlap_basic"), package, config},
                    false);
    add_script_node(builder, version, "score_users", "run.py", {own("prepare_training_data"), package, config}, true);
    add_script_node(builder, version, "persist_lookalike_audience_users", "run.py",
                    {own("activated_audiences.json"), own("score_users"), package, config}, true);
  }
  // Mounts only nodes of the overlap part, so insights can be on while lookalike and retargeting
  // are both off.
  if (insights) {
    add_script_node(builder, version, "compute_insights", "run.py",
                    {own("compute_relevant_users"), own("overlap_basic"), own("ingest_audiences"),
                     own("ingest_matching"), own("ingest_demographics"), own("ingest_segments"), package, config},
                    false);
  }
  if (lookalike || retargeting) {
    // The two audience views read JSON files only, so they do not mount the
    // package; the advertiser's view mounts a node that is appended below.
    add_script_node(builder, version, "get_audiences_for_advertiser", "run.py",
                    {own("activated_audiences.json"), own("compute_available_audiences"), config}, true);
    add_script_node(builder, version, "get_audiences_for_publisher", "view.py",
                    {own("activated_audiences.json"), config}, true);
    // Only nodes that exist in this room may be mounted. With retargeting alone the list is
    // overlap_basic, package, config; with lookalike alone score_users takes the first place; with
    // both, overlap_basic comes before score_users.
    std::vector<proto::ContainerMountPoint> available;
    if (retargeting) available.push_back(own("overlap_basic"));
    if (lookalike) available.push_back(own("score_users"));
    available.push_back(package);
    available.push_back(config);
    add_script_node(builder, version, "compute_available_audiences", "run.py", std::move(available), true);

    std::vector<proto::ContainerMountPoint> user_list{own("activated_audiences.json"),
                                                      own("requested_audience.json"), package, config};
    // Here the lookalike mount comes before the retargeting one, the reverse of the list above.
    // The order is part of the node that is built, so aligning the two lists would change the
    // graph.
    if (lookalike) user_list.push_back(own("persist_lookalike_audience_users"));
    if (retargeting) user_list.push_back(own("overlap_basic"));
    // The parameter stands between the script and the node that reads it.
    PythonNodeSpec user_list_node =
        add_script(builder, version, "get_audience_user_list", "run.py", std::move(user_list), true);
    builder.elements.push_back(media_common::parameter_node("requested_audience.json", true));
    add_python_node(builder, std::move(user_list_node));
  }
  return ok();
}

// Needs model evaluation and lookalike together. grant_permissions tests the same predicate before
// it grants access to this node.
void add_model_quality_report(DataRoomBuilder& builder, const GraphVersion& version) {
  if (feature::has_model_performance_evaluation_with_lookalike(builder.features)) {
    add_retrieve_model_quality_report_node(builder, version.script("retrieve_model_quality_report"));
  }
}

// Gives each Python node two companions: for "overlap_basic" these are "overlap_basic_log" and
// "overlap_basic_timer_report". It works from the names the builder holds at the time of the call,
// so a Python node added later would get no copies.
void add_debug_nodes(DataRoomBuilder& builder) {
  if (!feature::has_enable_debug_mode(builder.features)) return;
  // Taken as a copy, so the two loops see the same names whatever happens to the builder in
  // between.
  const std::vector<std::string> python_nodes = builder.python_node_names;
  for (const std::string& node : python_nodes) {
    builder.elements.push_back(debug_copy_node(builder, node, "_log", "container.log"));
    builder.elements.push_back(debug_copy_node(builder, node, "_timer_report", "timer_report.csv"));
  }
  // Collected across all nodes and handed over in one call, after the last copy node has been
  // appended.
  std::vector<PermissionGrant> grants;
  for (const std::string& node : python_nodes) {
    for (auto& grant : debug_node_permissions(node)) grants.push_back(std::move(grant));
  }
  add_role_permissions(builder, grants);
}

// The conditions repeat those under which the nodes were added. Granting without the flag would
// name a node that is not in the graph, and leaving a grant out would make a node that nobody can
// use.
void grant_permissions(DataRoomBuilder& builder) {
  const std::vector<std::string>& features = builder.features;
  add_role_permissions(builder, base_grants());
  if (feature::has_enable_insights(features)) add_role_permissions(builder, execute_and_retrieve("compute_insights"));
  // Either feature is enough, as in add_nodes_through_audience_user_list, since both share the
  // audience nodes.
  if (feature::has_enable_lookalike(features) || feature::has_enable_retargeting(features)) {
    add_role_permissions(builder, audience_grants());
  }
  if (feature::has_model_performance_evaluation_with_lookalike(features)) {
    add_role_permissions(builder, execute_and_retrieve("retrieve_model_quality_report"));
  }
}

void add_authentication_method(DataRoomBuilder& builder) {
  builder.elements.push_back(
      media_common::pv_pki_authentication_method(builder.compute.authentication_root_certificate_pem));
}

// The order of calls fixes the order of the elements. Debug copies come after the nodes they copy
// from, and their grants reach the builder before the base grants. Only the first step can fail,
// so an error returns before any grant or the authentication method is added.
Status build_nodes(DataRoomBuilder& builder, const GraphVersion& version) {
  TRY(add_nodes_through_audience_user_list(builder, version));
  add_model_quality_report(builder, version);
  add_debug_nodes(builder);
  grant_permissions(builder);
  add_authentication_method(builder);
  return ok();
}

}  // namespace tamric::media_insights::v0
