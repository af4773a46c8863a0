/*
 * Builds the elements and grants of a compute v1 room, and of later compute versions under their
 * own traits. build_nodes runs a fixed table of steps over one NodeBuildContext, and the steps
 * append to its elements and permissions, so the order of the table becomes the order in the room.
 * Most of what they add comes from constant tables of leaves, ingests, script nodes and grants,
 * tied to each other by node names written as strings. Features switch on the debug copies, the
 * model quality report and some grants. The first step that fails ends the build.
 */
#include "lookalike_media/v3/compute/v1/graph.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "compiler/attestation_element.h"
#include "feature/flags.h"
#include "lookalike_media/v3/compute/v1/lm_dcr_config.h"
#include "media_common/layouts.h"
#include "media_common/participants.h"
#include "support/archive.h"
#include "templates/embedded.h"
#include "validation/v2/mod.h"

namespace tamric::lookalike_media::v3::compute::v1 {

namespace {

using media_common::PermissionGrant;
using proto::Permission;

// Ends in a slash because script_text appends the file name directly: "score_users.py" becomes
// "lookalike_media/v3/compute/v1/score_users.py".
constexpr std::string_view kScriptFolder = "lookalike_media/v3/compute/v1/";
constexpr std::string_view kPackageNode = "pv_media_dcr";
constexpr std::string_view kConfigNode = "lm_dcr_config.json";

// (path under /input, node).
using Mount = std::pair<std::string_view, std::string_view>;
// Path and node differ here, so own() does not fit: the node is "pv_media_dcr", while scripts find
// the file at /input/pv_media_dcr.tar.gz.
constexpr Mount kArchive{"pv_media_dcr.tar.gz", kPackageNode};
constexpr Mount kConfig{kConfigNode, kConfigNode};
// Mounts a node under its own name: own("matching") gives path "matching" and node "matching".
// Both are views of the caller's text, so pass literals or text that outlives the table.
constexpr Mount own(std::string_view node) { return {node, node}; }

// --- the tables -------------------------------------------------------------------

// The data set leaves in room order; the validation sub-graph of
// "audiences" follows its leaf.
struct Leaf {
  std::string_view name;
  bool required;
  // False just for activated_audiences.json, which is limited when the version's row sets
  // rate_limits_activated_audiences.
  bool limited_in_every_version;  // else as the version's row says
};
// add_leaves recognises "audiences" by its name to insert the validation nodes, and the mounts and
// grants below spell the leaf names out again, so a rename has to be made in all of these places.
constexpr std::array<Leaf, 6> kLeaves = {{
    {"audiences", true, true},
    {"matching", true, true},
    {"segments", true, true},
    {"demographics", false, true},
    {"embeddings", false, true},
    {"activated_audiences.json", false, false},
}};

// The ingests of the four data sets, each with its script file.
struct Ingest {
  // The script file is this name plus ".py" and the script node this name plus "_script". The
  // script nodes of the later tables end in "_script.py" instead.
  std::string_view name;
  std::string_view dataset;
  // Makes the ingest mount <dataset>_validation in place of the leaf and also name
  // <dataset>_validation_check.
  bool validated;
};
// ingest_audiences comes last, directly before the matching ingest and the report copy, which both
// read it and are added after this table.
constexpr std::array<Ingest, 4> kIngests = {{
    {"ingest_demographics", "demographics", false},
    {"ingest_segments", "segments", false},
    {"ingest_embeddings", "embeddings", false},
    {"ingest_audiences", "audiences", true},
}};

// A Python node after its script node <name>_script.py, which it mounts
// first as `mounted_as` and runs as "/input/<mounted_as>"; then `mounts`.
struct ScriptNode {
  std::string_view name;
  std::string_view mounted_as;
  std::vector<Mount> mounts;
  bool memory_settings;
  bool reads_requested_audience = false;  // the parameter sits between script and node
};

// The lookalike pipeline, in room order.
const std::vector<ScriptNode>& pipeline_nodes() {
  // Entries mount earlier entries, nodes of earlier steps, or the parameter node added just ahead
  // of them: score_users mounts prepare_training_data, which mounts overlap_basic. The names come
  // back as strings in the debug and grant tables, which the compiler does not check against this
  // one.
  static const std::vector<ScriptNode> table = {
      {"compute_relevant_users", "run.py", {own("ingest_embeddings"), own("ingest_segments"), kArchive, kConfig}, true},
      {"overlap_basic",
       "run.py",
       {own("ingest_matching"), own("ingest_audiences"), own("compute_relevant_users"), kArchive, kConfig},
       true},
      {"consentless_overlap_insights",
       "run.py",
       {own("compute_relevant_users"), own("ingest_audiences"), own("ingest_matching"), own("ingest_demographics"),
        own("ingest_segments"), kArchive, kConfig},
       true},
      {"prepare_training_data",
       "run.py",
       {own("ingest_demographics"), own("ingest_segments"), own("ingest_embeddings"), own("compute_relevant_users"),
        own("ingest_matching"), own("overlap_basic"), kArchive, kConfig},
       true},
      {"score_users", "run.py", {own("prepare_training_data"), kArchive, kConfig}, false},
      {"create_activated_audiences",
       "run.py",
       {own("activated_audiences.json"), own("score_users"), kArchive, kConfig},
       false},
      {"get_lookalike_audience",
       "run.py",
       {own("activated_audiences.json"), own("requested_audience.json"), own("create_activated_audiences"), kArchive,
        kConfig},
       false,
       true},
  };
  return table;
}

// The nodes the parties read results from, in room order; the model quality
// report only with model evaluation.
const std::vector<ScriptNode>& result_nodes() {
  // Entries are fetched by name through result_node, and the steps that fetch them set the room
  // order. A new entry has no effect until a step asks for it.
  static const std::vector<ScriptNode> table = {
      {"modelled_audience_insights",
       "run.py",
       {own("create_activated_audiences"), own("ingest_segments"), own("ingest_demographics"),
        own("compute_relevant_users"), kArchive, kConfig},
       true},
      {"modelled_audience_insights_view",
       "run.py",
       {own("modelled_audience_insights"), own("activated_audiences.json"), kConfig},
       false},
      {"view_activated_audiences", "run.py", {own("activated_audiences.json"), kConfig}, false},
      {"view_published_activated_audiences", "view.py", {own("activated_audiences.json"), kConfig}, false},
      {"compute_audience_sizes", "run.py", {own("score_users"), kArchive, kConfig}, false},
      {"retrieve_model_quality_report", "run.py", {own("score_users"), kArchive, kConfig}, false},
  };
  return table;
}

// Shared by the step, the debug list and the conditional grants. The table above spells the same
// name as a literal; if the two differ, result_node panics as soon as a room has model evaluation.
constexpr std::string_view kModelQualityReport = "retrieve_model_quality_report";

// Debug mode copies out the log and the timer report of these, in order,
// and of the model quality report last when the room has it.
constexpr std::array<std::string_view, 13> kDebugNodes = {
    "compute_relevant_users", "prepare_training_data",        "score_users",
    "ingest_matching",        "ingest_audiences",             "ingest_demographics",
    "ingest_embeddings",      "ingest_segments",              "overlap_basic",
    "compute_audience_sizes", "consentless_overlap_insights", "modelled_audience_insights",
    "create_activated_audiences"};

// Execute, Retrieve and Leaf use the row's node name. The other kinds apply to the room as a
// whole, and their rows leave the node empty.
enum class Kind : std::uint8_t { RetrieveDataRoom, RetrievePublished, UpdateStatus, Execute, Retrieve, Leaf, AuditLog,
                                 Development };

// One grant: the roles advertiser, publisher, observer, agency; 'x' granted.
struct GrantRow {
  Kind kind;
  std::string_view node;
  // Must hold four characters, since grant_of reads positions 0 to 3 without a bounds check.
  // "x..x" grants to advertiser and agency.
  std::string_view roles;
};

// Every role may have the audience sizes computed; only the advertiser side
// reads them. "audiences_validation_report" is the report node of the
// audiences validation.
constexpr std::array<GrantRow, 27> kBaseGrants = {{
    {Kind::RetrieveDataRoom, "", "xxxx"},
    {Kind::RetrievePublished, "", "xxxx"},
    {Kind::UpdateStatus, "", "xx.x"},
    {Kind::Execute, "consentless_overlap_insights", "xxxx"},
    {Kind::Retrieve, "consentless_overlap_insights", "xxxx"},
    {Kind::Execute, "compute_audience_sizes", "xxxx"},
    {Kind::Retrieve, "compute_audience_sizes", "x..x"},
    {Kind::Execute, "modelled_audience_insights", "x..x"},
    {Kind::Retrieve, "modelled_audience_insights", "x..x"},
    {Kind::Execute, "view_activated_audiences", "x..x"},
    {Kind::Retrieve, "view_activated_audiences", "x..x"},
    {Kind::Execute, "modelled_audience_insights_view", ".x.."},
    {Kind::Retrieve, "modelled_audience_insights_view", ".x.."},
    {Kind::Execute, "get_lookalike_audience", ".x.."},
    {Kind::Retrieve, "get_lookalike_audience", ".x.."},
    {Kind::Execute, "view_published_activated_audiences", ".x.."},
    {Kind::Retrieve, "view_published_activated_audiences", ".x.."},
    {Kind::Leaf, "activated_audiences.json", "x..x"},
    {Kind::Leaf, "audiences", "x..."},
    {Kind::Execute, "audiences_validation_report", "x..."},
    {Kind::Retrieve, "audiences_validation_report", "x..."},
    {Kind::Leaf, "matching", ".x.."},
    {Kind::Leaf, "segments", ".x.."},
    {Kind::Leaf, "demographics", ".x.."},
    {Kind::Leaf, "embeddings", ".x.."},
    {Kind::Execute, "ingest_audiences_report", "x..x"},
    {Kind::Retrieve, "ingest_audiences_report", "x..x"},
}};

// The grants the room's features add after the base rows, in this order.
enum class When : std::uint8_t { ModelEvaluation, AuditLog, DevComputations };
struct ConditionalGrant {
  // Its number is the index into the conditions array of grant_permissions, so the order of the
  // enumerators and of that array must match.
  When when;
  GrantRow row;
};
// Execute and Retrieve for the report hang on the same condition as the node itself, so no grant
// names a report that the room lacks.
constexpr std::array<ConditionalGrant, 4> kConditionalGrants = {{
    {When::ModelEvaluation, {Kind::Execute, kModelQualityReport, "xxxx"}},
    {When::ModelEvaluation, {Kind::Retrieve, kModelQualityReport, "xxxx"}},
    {When::AuditLog, {Kind::AuditLog, "", "xxxx"}},
    {When::DevComputations, {Kind::Development, "", ".x.."}},
}};

// Execute, retrieve and leaf permissions copy the node name into a string of their own; nothing
// checks here that the room has such a node.
Permission permission_of(Kind kind, std::string_view node) {
  switch (kind) {
    case Kind::RetrieveDataRoom: return Permission{proto::RetrieveDataRoomPermission{}};
    case Kind::RetrievePublished: return Permission{proto::RetrievePublishedDatasetsPermission{}};
    case Kind::UpdateStatus: return Permission{proto::UpdateDataRoomStatusPermission{}};
    case Kind::Execute: return Permission::execute_compute(std::string(node));
    case Kind::Retrieve: return Permission::retrieve_compute_result(std::string(node));
    case Kind::Leaf: return Permission::leaf_crud(std::string(node));
    case Kind::AuditLog: return Permission{proto::RetrieveAuditLogPermission{}};
    case Kind::Development: return Permission{proto::ExecuteDevelopmentComputePermission{}};
  }
  // The switch has no default, which lets compilers warn about a kind without a case. This line is
  // reached just for a value that is none of the enumerators.
  panic("lookalike grant row without a kind");
}

PermissionGrant grant_of(const GrantRow& row) {
  // Any character but 'x' counts as not granted. For ".x.." the four calls give false, true,
  // false, false, which is the publisher alone.
  const auto on = [&](std::size_t role) { return row.roles[role] == 'x'; };
  return {permission_of(row.kind, row.node), media_common::role_marks(on(0), on(1), on(2), on(3))};
}

// --- helpers ------------------------------------------------------------------------

bool debug_mode(const NodeBuildContext& context) { return feature::has_enable_debug_mode(context.features); }

// Read from the feature list because graph_members copies no such switch into the room's members,
// unlike those for the audit log and development computations.
bool model_evaluation(const NodeBuildContext& context) {
  return feature::has_enable_model_performance_evaluation(context.features);
}

media_common::NodeEnclave python_enclave(const NodeBuildContext& context) {
  return {context.room.python_attestation_id, context.room.python_protocol};
}

// Static content sits under the driver's attestation, even when it is a script that a node of the
// Python enclave mounts and runs.
void add_static_content(NodeBuildContext& context, std::string name, std::string_view content) {
  context.room.elements.push_back(media_common::static_content_node(
      std::move(name), content, {context.room.driver_attestation_id, context.room.driver_protocol}));
}

// Keeps the order given, with the script in front: score_users ends up with run.py,
// prepare_training_data, pv_media_dcr.tar.gz and lm_dcr_config.json.
std::vector<proto::ContainerMountPoint> mounts_of(proto::ContainerMountPoint first, const std::vector<Mount>& rest) {
  std::vector<proto::ContainerMountPoint> mounts{std::move(first)};
  for (const auto& [path, node] : rest) mounts.push_back({std::string(path), std::string(node)});
  return mounts;
}

// Appends two elements, or three with the parameter node. For score_users these are the content
// node "score_users_script.py", filled from the file score_users.py, and the node "score_users",
// which runs /input/run.py.
void add_script_node(NodeBuildContext& context, const ScriptNode& node) {
  const std::string name(node.name);
  const std::string script_node = name + "_script.py";
  add_static_content(context, script_node, script_text(context.traits, name + ".py"));
  if (node.reads_requested_audience) {
    // Placed here so that it stands right before the node that mounts it. The name is fixed, so a
    // second table entry with this flag would add a second element called requested_audience.json.
    context.room.elements.push_back(media_common::parameter_node("requested_audience.json", true));
  }
  const std::string mounted_as(node.mounted_as);
  // The spec's last field has the opposite sense of memory_settings, hence the negation: true in
  // the table is passed as false. The ingest nodes pass false directly, which matches a table
  // entry with true.
  context.room.elements.push_back(build_python_node(
      context, {mounts_of({mounted_as, script_node}, node.mounts), {}, name, "/input/" + mounted_as,
                !node.memory_settings}));
}

// The names asked for are constants of this file, so a miss is a programming error and panics
// instead of coming back as a failed Status.
const ScriptNode& result_node(std::string_view name) {
  for (const ScriptNode& node : result_nodes()) {
    if (node.name == name) return node;
  }
  panic("no lookalike result node " + std::string(name));
}

// The commands passed in read from the fixed path /input/upstream, whatever the copied node is
// called; the upstream argument says which node that is. Copy nodes run in the Python enclave
// although they run no Python.
void add_copy_node(NodeBuildContext& context, std::string name, std::vector<std::string> command,
                   const std::string& upstream) {
  context.room.elements.push_back(media_common::container_node(
      std::move(name), media_common::copy_task(std::move(command), upstream), {upstream}, python_enclave(context)));
}

// --- the steps, in room order -----------------------------------------------------

// The driver's first: of two bad ones, its failure is reported.
Status add_attestation_elements(NodeBuildContext& context) {
  const auto& room = context.room;
  context.room.elements.push_back(TRY(tamric::compiler::attestation_element(
      room.driver_attestation_id, room.members.driver_enclave_specification.attestation_proto_base64)));
  context.room.elements.push_back(TRY(tamric::compiler::attestation_element(
      room.python_attestation_id, room.members.python_enclave_specification.attestation_proto_base64)));
  return ok();
}

Status add_leaves(NodeBuildContext& context) {
  auto& room = context.room;
  for (const Leaf& leaf : kLeaves) {
    // With rate limiting on and a row that leaves the activated audiences out, five of the six
    // leaves get the limit. Without the feature leaf_rate_limit is none, and no leaf is limited
    // whatever the flags say.
    const bool limited = leaf.limited_in_every_version || context.traits.rate_limits_activated_audiences;
    room.elements.push_back(media_common::leaf_node(std::string(leaf.name), leaf.required,
                                                    limited ? room.members.leaf_rate_limit : std::nullopt));
    if (leaf.name != "audiences") continue;
    // The audiences ingest relies on audiences_validation and audiences_validation_check from this
    // sub-graph, and two base grants on audiences_validation_report. These names are written out
    // elsewhere, so the name passed here cannot change alone.
    TRY(validation::v2::build_validation_node(
        room.elements, "audiences", "audiences",
        media_common::audiences_validation_config(room.members.matching_id_format, room.members.hash_matching_id_with,
                                                  false),
        room.driver_attestation_id, room.driver_protocol, room.python_attestation_id, room.python_protocol));
  }
  return ok();
}

Status add_ingest_nodes(NodeBuildContext& context) {
  for (const Ingest& ingest : kIngests) {
    const std::string name(ingest.name);
    TRY(add_ingest_node(context, name, script_text(context.traits, name + ".py"), std::string(ingest.dataset),
                        ingest.validated));
  }
  // Both calls come after the loop, since these nodes read ingest_audiences, which the loop has
  // just added.
  TRY(add_ingest_matching_node(context));
  return add_ingest_audiences_report_node(context);
}

// The ingest nodes of the step before already mount these two nodes, so a mount may name an
// element that comes later in the list.
Status add_package_and_configuration(NodeBuildContext& context) {
  add_static_content(context, std::string(kPackageNode), support::archive(context.traits.archive));
  add_static_content(context, std::string(kConfigNode), LmDcrConfig::of(context.compute).to_json());
  return ok();
}

Status add_pipeline_nodes(NodeBuildContext& context) {
  for (const ScriptNode& node : pipeline_nodes()) add_script_node(context, node);
  return ok();
}

// The debug list and the conditional grants test the same feature. Changing the condition here
// alone would leave copies or grants that point at a missing node.
Status add_model_quality_report_when_evaluated(NodeBuildContext& context) {
  return model_evaluation(context) ? add_model_quality_report_node(context) : ok();
}

Status add_debug_nodes(NodeBuildContext& context) {
  if (!debug_mode(context)) return ok();
  const auto names = debug_node_names(context.features);
  // Each name adds two elements, the log before the timer report: 26 for the thirteen fixed names,
  // 28 when the model quality report is there as well.
  for (const auto& name : names) {
    TRY(add_log_node(context, name));
    TRY(add_timer_report_node(context, name));
  }
  // Uses the same list as the loop above, so the copies and their grants cover the same nodes.
  media_common::add_role_permissions(context.room.permissions, media_common::log_and_timer_report_grants(names));
  return ok();
}

Status grant_permissions(NodeBuildContext& context) {
  std::vector<PermissionGrant> grants;
  for (const GrantRow& row : kBaseGrants) grants.push_back(grant_of(row));
  // Indexed by When: 0 is model evaluation, 1 the audit log, 2 development computations.
  const bool conditions[] = {model_evaluation(context), context.room.members.enable_audit_log_retrieval,
                             context.room.members.enable_dev_computations};
  for (const ConditionalGrant& grant : kConditionalGrants) {
    // Starting from the 27 base rows, a room with just the audit log gets 28 grants, and one with
    // all three switches gets 31, since model evaluation brings two.
    if (conditions[static_cast<std::size_t>(grant.when)]) grants.push_back(grant_of(grant.row));
  }
  media_common::add_role_permissions(context.room.permissions, grants);
  return ok();
}

Status add_authentication_method(NodeBuildContext& context) {
  context.room.elements.push_back(
      media_common::pv_pki_authentication_method(context.room.members.authentication_root_certificate_pem));
  return ok();
}

// The room's element order; the permissions are granted after the debug
// copies, debug rows first.
using Step = Status (*)(NodeBuildContext&);
// The size is written out, so keep it equal to the number of entries: a size that is too large
// leaves null pointers at the end, which build_nodes would call.
constexpr std::array<Step, 11> kSteps = {
    add_attestation_elements,
    add_leaves,
    add_ingest_nodes,
    add_package_and_configuration,
    add_pipeline_nodes,
    add_modelled_audience_insights_nodes,
    add_audience_view_and_size_nodes,
    add_model_quality_report_when_evaluated,
    add_debug_nodes,
    grant_permissions,
    add_authentication_method,
};

}  // namespace

// The row of compute v1 alone. Code in this file should read context.traits, because a call to
// this function would give the other versions v1's archive, scripts and limits.
const VersionTraits& traits() {
  static const VersionTraits kTraits{
      .archive = "lookalike_media_v3_compute_v1",
      .rate_limits_activated_audiences = true,
      .consentless_overlap_insights_script = "lookalike_media/v3/compute/v1/consentless_overlap_insights.py",
      .modelled_audience_insights_script = "lookalike_media/v3/compute/v1/modelled_audience_insights.py",
  };
  return kTraits;
}

// Two scripts are chosen by the version's row and are matched by bare file name before the folder
// is added. Other files come from the v1 folder whatever the version, so editing one of them there
// changes each version that uses this graph.
std::string_view script_text(const VersionTraits& traits, std::string_view file) {
  if (file == "consentless_overlap_insights.py") return templates::get(traits.consentless_overlap_insights_script);
  if (file == "modelled_audience_insights.py") return templates::get(traits.modelled_audience_insights_script);
  return templates::get(std::string(kScriptFolder) + std::string(file));
}

// The ingest, pipeline and result nodes are all built through here, so debug mode and the Python
// enclave reach them in the same way.
proto::ConfigurationElement build_python_node(const NodeBuildContext& context, media_common::PythonNodeSpec spec) {
  return media_common::python_node(std::move(spec), debug_mode(context), python_enclave(context));
}

// For ingest_audiences the mounts are ingest.py, audiences (taken from audiences_validation), the
// package and the configuration, and audiences_validation_check is named besides. For
// ingest_segments the second mount is the leaf "segments" itself and nothing is named besides.
Status add_ingest_node(NodeBuildContext& context, const std::string& name, std::string_view script,
                       const std::string& dataset, bool validated) {
  const std::string script_node = name + "_script";
  add_static_content(context, script_node, script);
  // A validated data set is read from its validation node, under its own name.
  std::vector<proto::ContainerMountPoint> mounts = mounts_of({"ingest.py", script_node}, {});
  mounts.push_back({dataset, validated ? dataset + "_validation" : dataset});
  for (const auto& [path, node] : {kArchive, kConfig}) mounts.push_back({std::string(path), std::string(node)});
  std::vector<std::string> extra;
  if (validated) extra.push_back(dataset + "_validation_check");
  context.room.elements.push_back(
      build_python_node(context, {std::move(mounts), std::move(extra), name, "/input/ingest.py", false}));
  return ok();
}

// Written apart from add_ingest_node because it needs two data mounts: the finished audiences
// ingest and the matching leaf, which is read directly with no validation node between.
Status add_ingest_matching_node(NodeBuildContext& context) {
  add_static_content(context, "ingest_matching_script", script_text(context.traits, "ingest_matching.py"));
  context.room.elements.push_back(build_python_node(
      context, {mounts_of({"ingest.py", "ingest_matching_script"},
                          {own("ingest_audiences"), own("matching"), kArchive, kConfig}),
                {}, "ingest_matching", "/input/ingest.py", false}));
  return ok();
}

Status add_ingest_audiences_report_node(NodeBuildContext& context) {
  // No fallback: the audiences ingest always writes its report.
  add_copy_node(context, "ingest_audiences_report", {"cp", "/input/upstream/report.json", "/output/report.json"},
                "ingest_audiences");
  return ok();
}

// The shell drops cp's error text, and "|| :" turns its failure into success, so a node that wrote
// no container.log gives a copy without the file and not a failed computation.
Status add_log_node(NodeBuildContext& context, const std::string& name) {
  add_copy_node(context, name + "_log", {"sh", "-c", "cp /input/upstream/container.log /output/ 2> /dev/null || :"},
                name);
  return ok();
}

// The grants are made by log_and_timer_report_grants from the bare node name, so the suffixes
// "_timer_report" here and "_log" above have to agree with the names it forms.
Status add_timer_report_node(NodeBuildContext& context, const std::string& name) {
  add_copy_node(context, name + "_timer_report",
                {"sh", "-c", "cp /input/upstream/timer_report.csv /output/ 2> /dev/null || :"}, name);
  return ok();
}

Status add_model_quality_report_node(NodeBuildContext& context) {
  add_script_node(context, result_node(kModelQualityReport));
  return ok();
}

// The view mounts the insights node, so the two belong together. Their readers differ: the base
// grants give the insights to advertiser and agency, and the view to the publisher.
Status add_modelled_audience_insights_nodes(NodeBuildContext& context) {
  add_script_node(context, result_node("modelled_audience_insights"));
  add_script_node(context, result_node("modelled_audience_insights_view"));
  return ok();
}

Status add_audience_view_and_size_nodes(NodeBuildContext& context) {
  // The order of this list is the order in the room. No feature governs these three, which is why
  // their grants can stand among the base rows.
  for (const char* name : {"view_activated_audiences", "view_published_activated_audiences", "compute_audience_sizes"}) {
    add_script_node(context, result_node(name));
  }
  return ok();
}

// Makes the grants for one node with the function that add_debug_nodes calls for the whole list.
std::vector<PermissionGrant> log_node_permissions(const std::string& name) {
  return media_common::log_and_timer_report_grants({name});
}

// Does not look at debug mode: the list comes back filled either way, and the caller has to test
// the feature first, as add_debug_nodes does.
std::vector<std::string> debug_node_names(const std::vector<std::string>& features) {
  std::vector<std::string> names(kDebugNodes.begin(), kDebugNodes.end());
  if (feature::has_enable_model_performance_evaluation(features)) names.emplace_back(kModelQualityReport);
  return names;
}

Status build_nodes(NodeBuildContext& context) {
  // A failure returns at once and leaves the elements added so far in the builder. compile_payload
  // then returns without closing the room, and its local context goes with it.
  for (Step step : kSteps) TRY(step(context));
  return ok();
}

}  // namespace tamric::lookalike_media::v3::compute::v1
