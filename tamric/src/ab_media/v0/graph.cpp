// The compute graph of v0 and v1 AB media rooms: data nodes, computation
// nodes, diagnostic nodes and role permissions.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ab_media/v0/compile.h"
#include "ab_media/v0/package_config.h"
#include "ab_media/v0/package_script.h"
#include "compiler/attestation_element.h"
#include "feature/flags.h"
#include "media_common/layouts.h"
#include "media_common/nodes.h"
#include "support/archive.h"
#include "templates/embedded.h"
#include "validation/v7/mod.h"

namespace tamric::ab_media::v0 {

namespace {

using media_common::ParticipantMarks;
using media_common::PermissionGrant;
using proto::Permission;

// Advertiser, publisher, observer, agency, data partner, model quality.
constexpr ParticipantMarks marks(bool a, bool p, bool o, bool g, bool d = false, bool m = false) {
  // The last two marks default to false, so a four-argument call leaves out data partners and
  // model quality: `marks(true, true, false, true)` means advertiser, publisher and agency.
  return {a, p, o, g, d, m};
}
// The fifth mark takes in the data partners; only the sixth, model quality, stays off.
constexpr ParticipantMarks kAllButModelQuality = marks(true, true, true, true, true);
constexpr ParticipantMarks kAdvertiser = marks(true, false, false, false);
constexpr ParticipantMarks kPublisher = marks(false, true, false, false);
constexpr ParticipantMarks kAdvertiserAndAgency = marks(true, false, false, true);
constexpr ParticipantMarks kAdvertiserObserverAgency = marks(true, false, true, true);

// How a Python node's script is assembled and where it is mounted.
enum class ScriptKind {
  Run,     // "<node>_script.py" mounted as "run.py"
  View,    // "<node>_script.py" mounted as "view.py"
  Ingest,  // "<node>_script" mounted as "ingest.py"
};

// One Python node of the graph: its script body (a template under
// ab_media/v0/), the prologue's import header (none for a script that needs
// no package) and what it mounts after its script, in order.
struct NodeScript {
  // Both the lookup key and the stem of the script element's name.
  std::string_view node;
  std::string_view body;
  // When empty, the template is used as it stands, with no prologue.
  std::optional<ImportHeader> header;
  ScriptKind kind;
  // Kept in this order in the node's mount points, after the script.
  std::vector<std::string_view> mounts;  // file name = node name
};

// The one input whose mounted file name differs from its node name; `mount` does the translation.
constexpr std::string_view kPackageFile = "pv_media_dcr.tar.gz";
constexpr std::string_view kPackageNode = "pv_media_dcr";
// Serves as both file name and element name, so `add_data_nodes` has to add the element under
// exactly this name.
constexpr std::string_view kConfig = "config.json";

// Every Python node but the ingest nodes of the generic builder. The entry
// kPackageFile stands for the package archive node.
const std::vector<NodeScript>& node_scripts() {
  using enum ImportHeader;
  // Built once, on the first call, and kept until the program ends, so `node_script` can return
  // references into it. The order of the entries has no effect on the graph: nodes appear in the
  // order in which the phases below add them.
  static const std::vector<NodeScript> table = {
      {"ingest_matching", "ingest_matching.py", V1, ScriptKind::Ingest,
       {"ingest_audiences", "matching", kPackageFile, kConfig}},
      {"compute_relevant_users", "compute_relevant_users.py", V2, ScriptKind::Run,
       {"ingest_embeddings", "ingest_segments", "ingest_matching", kPackageFile}},
      {"compute_overlap", "compute_overlap.py", V1, ScriptKind::Run,
       {"ingest_matching", "ingest_audiences", kPackageFile}},
      {"compute_overlap_statistics", "compute_overlap_statistics.py", V1, ScriptKind::Run,
       {"compute_overlap", kPackageFile, kConfig}},
      {"get_data_attributes", "get_data_attributes.py", V3, ScriptKind::Run,
       {"ingest_demographics", "ingest_segments", kPackageFile, kConfig}},
      {"prepare_user_data", "prepare_user_data.py", V2, ScriptKind::Run,
       {"ingest_demographics", "ingest_segments", "ingest_embeddings", "compute_relevant_users", "ingest_matching",
        "compute_overlap", kPackageFile, kConfig}},
      {"score_users", "score_users.py", V2, ScriptKind::Run,
       {"create_audience_user_list", "prepare_user_data", kPackageFile, kConfig}},
      {"compute_insights", "compute_insights.py", V4, ScriptKind::Run,
       {"compute_relevant_users", "compute_overlap", "ingest_matching", "ingest_demographics", "ingest_segments",
        kPackageFile, kConfig}},
      {"get_audiences_for_advertiser", "get_audiences_for_advertiser.py", V5, ScriptKind::Run,
       {"audiences.json", "compute_overlap", kConfig, kPackageFile}},
      {"get_audiences_for_publisher", "get_audiences_for_publisher.py", V6, ScriptKind::View,
       {"audiences.json", kConfig, kPackageFile}},
      {"estimate_audience_size_for_advertiser", "estimate_audience_size_for_advertiser.py", V1, ScriptKind::Run,
       {"create_audience_user_list", "audiences.json", "generate_audience.json", kPackageFile, kConfig}},
      {"estimate_audience_size_for_advertiser_lal", "estimate_audience_size_for_advertiser_lal.py", V1,
       ScriptKind::Run,
       {"create_audience_user_list_lal", "audiences.json", "lal_audience.json", kPackageFile, kConfig}},
      {"estimate_audience_size_for_publisher", "estimate_audience_size_for_publisher.py", V1, ScriptKind::Run,
       {"create_audience_user_list", "audiences.json", "generate_audience.json", kPackageFile, kConfig}},
      {"estimate_audience_size_for_publisher_lal", "estimate_audience_size_for_publisher_lal.py", V1,
       ScriptKind::Run,
       {"create_audience_user_list_lal", "audiences.json", "lal_audience.json", kPackageFile, kConfig}},
      {"get_lookalike_audience_statistics_id", "get_lookalike_audience_statistics_id.py", V1, ScriptKind::Run,
       {"score_users", "generate_audience.json", kPackageFile, kConfig}},
      {"create_audience_user_list", "create_audience_user_list.py", V3, ScriptKind::Run,
       {"compute_overlap", "ingest_matching", "ingest_demographics", "ingest_segments", "ingest_embeddings",
        kPackageFile, "generate_audience.json", "compute_relevant_users", kConfig}},
      {"create_audience_user_list_lal", "create_audience_user_list_lal.py", V3, ScriptKind::Run,
       {"score_users", "ingest_demographics", "ingest_segments", "lal_audience.json", "compute_relevant_users",
        "compute_overlap", kPackageFile, kConfig}},
      // The triggers share one script, which needs no package.
      {"run_create_audience_user_list", "run_create_audience_user_list.py", std::nullopt, ScriptKind::Run,
       {"create_audience_user_list"}},
      {"run_create_audience_user_list_lal", "run_create_audience_user_list.py", std::nullopt, ScriptKind::Run,
       {"create_audience_user_list_lal"}},
      {"score_users_for_model_evaluation", "score_users_for_model_evaluation.py", V2, ScriptKind::Run,
       {"compute_overlap", "prepare_user_data", kPackageFile}},
      {"retrieve_model_quality_report", "retrieve_model_quality_report.py", V1, ScriptKind::Run,
       {"score_users_for_model_evaluation", kPackageFile}},
      {"get_audience_user_list_for_publisher", "get_audience_user_list_for_publisher.py", V1, ScriptKind::Run,
       {"generate_audience.json", "audiences.json", "create_audience_user_list", kPackageFile, kConfig}},
      {"get_audience_user_list_for_advertiser", "get_audience_user_list_for_advertiser.py", V1, ScriptKind::Run,
       {"generate_audience.json", "audiences.json", "create_audience_user_list", kPackageFile, kConfig}},
      {"get_audience_user_list_for_publisher_lal", "get_audience_user_list_for_publisher_lal.py", V1,
       ScriptKind::Run,
       {"audiences.json", "lal_audience.json", "create_audience_user_list_lal", kPackageFile, kConfig}},
      {"get_audience_user_list_for_advertiser_lal", "get_audience_user_list_for_advertiser_lal.py", V1,
       ScriptKind::Run,
       {"audiences.json", "lal_audience.json", "create_audience_user_list_lal", kPackageFile, kConfig}},
  };
  return table;
}

// Searches the table from the start. A missing name panics instead of returning an error, since
// node names are fixed in this file and don't depend on the room. The four ingest nodes made by
// `add_ingest_node` have no entry, so looking one of them up here would panic.
const NodeScript& node_script(std::string_view node) {
  for (const NodeScript& entry : node_scripts()) {
    if (entry.node == node) return entry;
  }
  panic("no script for the AB media node " + std::string(node));
}

// Resolves the body under the version's template directory: `score_users.py` becomes
// `ab_media/v0/score_users.py`. Without a header the template text is copied unchanged; otherwise
// `package_script` builds the text from the header and that path.
std::string script_text(std::optional<ImportHeader> header, std::string_view body) {
  const std::string path = "ab_media/v0/" + std::string(body);
  if (!header) return std::string(templates::get(path));
  return package_script(*header, path);
}

// A mount point is the file name followed by the node that supplies it. `config.json` gives the
// same text twice, while `pv_media_dcr.tar.gz` is supplied by the node `pv_media_dcr`.
proto::ContainerMountPoint mount(std::string_view entry) {
  if (entry == kPackageFile) return {std::string(kPackageFile), std::string(kPackageNode)};
  return {std::string(entry), std::string(entry)};
}

// Adds the script element, then the node: the script first among its
// mounts, then `entry.mounts`, then `extra_mounts`; `dependencies` follow the
// mounted nodes.
template <typename Compute>
void add_node(AbMediaGraphBuilder<Compute>& builder, const NodeScript& entry,
              std::vector<proto::ContainerMountPoint> extra_mounts = {}, std::vector<std::string> dependencies = {}) {
  const std::string node(entry.node);
  const bool ingest = entry.kind == ScriptKind::Ingest;
  // For example, `score_users` gets the element `score_users_script.py`, mounted as `run.py`, and
  // `ingest_matching` gets `ingest_matching_script`, mounted as `ingest.py`. The element name
  // carries the node name, so nodes that share a template, as the two triggers do, still have
  // separate elements.
  const std::string element = node + (ingest ? "_script" : "_script.py");
  const std::string file = ingest ? "ingest.py" : entry.kind == ScriptKind::View ? "view.py" : "run.py";
  builder.add_element(element, script_text(entry.header, entry.body));
  PythonNodeSpec spec;
  spec.name = node;
  // Has to name the same file as the first mount point below, or the node would start a script
  // that isn't mounted.
  spec.script_path = "/input/" + file;
  spec.mount_points.push_back({file, element});
  for (std::string_view input : entry.mounts) spec.mount_points.push_back(mount(input));
  // Extra mounts come after those of the table, so a node that gets none keeps exactly the table's
  // list.
  for (auto& extra : extra_mounts) spec.mount_points.push_back(std::move(extra));
  spec.dependencies = std::move(dependencies);
  builder.add_python_node(std::move(spec));
}

// The form for nodes described wholly by the table, with no extra mounts or dependencies.
template <typename Compute>
void add_node(AbMediaGraphBuilder<Compute>& builder, std::string_view node) {
  add_node(builder, node_script(node));
}

// --- node builders ----------------------------------------------------------

// The ingest node of one data set; a validated set is read from its
// validation node once the validation check has passed.
template <typename Compute>
void add_ingest_node(AbMediaGraphBuilder<Compute>& builder, std::string_view node, std::string_view body,
                     ImportHeader header, const std::string& dataset, bool validated) {
  // The entry's own mount list is empty because the data set's source depends on `validated`; the
  // whole list goes in as extra mounts, which puts the data set right after the script.
  const NodeScript entry{node, body, header, ScriptKind::Ingest, {}};
  // The file keeps the data set's name in both cases, so the script reads the same path. With
  // `audiences` and `validated` true, the file `audiences` comes from the node
  // `audiences_validation`; with `segments` and false, it comes from the leaf `segments`.
  std::vector<proto::ContainerMountPoint> mounts{{dataset, validated ? dataset + "_validation" : dataset},
                                                 mount(kPackageFile), mount(kConfig)};
  std::vector<std::string> dependencies;
  // The mounts name only the validation node, not the check, so the check must be listed here for
  // the ingest to wait for it.
  if (validated) dependencies.push_back(dataset + "_validation_check");
  add_node(builder, entry, std::move(mounts), std::move(dependencies));
}

// Taken from the table, not from `add_ingest_node`, because this node also mounts
// `ingest_audiences`, which the generic list has no place for.
template <typename Compute>
void add_ingest_matching_node(AbMediaGraphBuilder<Compute>& builder) {
  add_node(builder, "ingest_matching");
}

// Hands out the report that the audiences ingest writes; its logs are always
// kept, since the report is what the advertiser asks for.
template <typename Compute>
void add_ingest_audiences_report_node(AbMediaGraphBuilder<Compute>& builder) {
  // Needs no Python script: the container just copies the report out of its upstream node. It is
  // therefore pushed straight into the elements, without `add_python_node`, and has to name its
  // attestation and worker protocol itself.
  builder.elements.push_back(media_common::container_node(
      "ingest_audiences_report",
      media_common::copy_task({"cp", "/input/upstream/report.json", "/output/report.json"}, "ingest_audiences"),
      {"ingest_audiences"}, {builder.python_attestation_id, builder.python_worker_protocol}));
}

// Defines one function per node by pasting the name into `add_..._node` and turning the same name
// into the string for the table lookup. A name without a table entry still compiles, but panics
// when a room that needs the node is built.
#define AB_MEDIA_NODE_BUILDER(node)                                      \
  template <typename Compute>                                            \
  void add_##node##_node(AbMediaGraphBuilder<Compute>& builder) { add_node(builder, #node); }

AB_MEDIA_NODE_BUILDER(score_users_for_model_evaluation)
AB_MEDIA_NODE_BUILDER(estimate_audience_size_for_advertiser_lal)
AB_MEDIA_NODE_BUILDER(estimate_audience_size_for_publisher_lal)
AB_MEDIA_NODE_BUILDER(get_lookalike_audience_statistics_id)
AB_MEDIA_NODE_BUILDER(create_audience_user_list_lal)
AB_MEDIA_NODE_BUILDER(run_create_audience_user_list_lal)
AB_MEDIA_NODE_BUILDER(get_audience_user_list_for_publisher)
AB_MEDIA_NODE_BUILDER(create_audience_user_list)
AB_MEDIA_NODE_BUILDER(run_create_audience_user_list)
AB_MEDIA_NODE_BUILDER(estimate_audience_size_for_advertiser)
AB_MEDIA_NODE_BUILDER(estimate_audience_size_for_publisher)
AB_MEDIA_NODE_BUILDER(get_audience_user_list_for_advertiser)
AB_MEDIA_NODE_BUILDER(retrieve_model_quality_report)

#undef AB_MEDIA_NODE_BUILDER

// The lookalike downloads also wait for the overlap when the room has
// remarketing or rule-based audiences.
template <typename Compute>
void add_lookalike_download_node(AbMediaGraphBuilder<Compute>& builder, std::string_view node) {
  // Stays empty in a room whose only audience feature is lookalike audiences; the node then has
  // just the table's mounts.
  std::vector<proto::ContainerMountPoint> extra;
  if (feature::has_enable_remarketing(builder.features) || feature::has_enable_rule_based_audiences(builder.features)) {
    extra.push_back(mount("compute_overlap"));
  }
  add_node(builder, node_script(node), std::move(extra));
}

template <typename Compute>
void add_get_audience_user_list_for_publisher_lal_node(AbMediaGraphBuilder<Compute>& builder) {
  add_lookalike_download_node(builder, "get_audience_user_list_for_publisher_lal");
}

template <typename Compute>
void add_get_audience_user_list_for_advertiser_lal_node(AbMediaGraphBuilder<Compute>& builder) {
  add_lookalike_download_node(builder, "get_audience_user_list_for_advertiser_lal");
}

// --- phases -----------------------------------------------------------------

template <typename Compute>
Status add_data_nodes(AbMediaGraphBuilder<Compute>& builder, std::string_view package_archive) {
  const Compute& compute = builder.compute;
  const feature::FeatureList& features = builder.features;
  // The reserved size is only a starting capacity; a longer configuration still fits.
  std::string config;
  config.reserve(128);
  // The configuration is derived from the feature flags and the model evaluation settings, and the
  // scripts that mount `config.json` read this one shared copy.
  AbMediaPackageConfig::of(features, compute.model_evaluation).to_json(config);
  builder.add_element("config.json", std::move(config));
  // This name must equal `kPackageNode`, since every mount of the archive file points to it. The
  // archive is copied into the element, so the graph doesn't depend on the caller's view.
  builder.add_element("pv_media_dcr", std::string(package_archive));

  // The driver specification first: of two bad ones, it is reported.
  builder.elements.push_back(TRY(compiler::attestation_element(
      builder.driver_attestation_id, compute.driver_enclave_specification.attestation_proto_base64)));
  // The ids of both specifications are referred to by the nodes that follow: the validation takes
  // both, the Python side alone serves the report and diagnostic nodes.
  builder.elements.push_back(TRY(compiler::attestation_element(
      builder.python_attestation_id, compute.python_enclave_specification.attestation_proto_base64)));

  // One limit shared by the five data set leaves below. With the feature off it stays empty, and
  // the window settings in the payload are not used.
  std::optional<proto::RateLimitingConfig> rate_limit;
  if (feature::has_enable_rate_limiting_on_publish_dataset(features)) {
    rate_limit = media_common::window_rate_limit(compute.rate_limit_publish_data_window_seconds,
                                                 compute.rate_limit_publish_data_num_per_window);
  }
  builder.elements.push_back(media_common::leaf_node("audiences", true, rate_limit));
  // Only `audiences` is validated. The nodes built here are what `ingest_audiences` relies on
  // through the names `audiences_validation` and `audiences_validation_check`, so the name passed
  // here and the one given to `add_ingest_node` must stay the same. A failure ends the phase and
  // leaves the elements added so far in the builder.
  TRY(validation::v7::build_validation_node(
      builder.elements, "audiences", "audiences",
      media_common::audiences_validation_config(compute.matching_id_format, compute.hash_matching_id_with, false),
      builder.driver_attestation_id, builder.driver_worker_protocol, builder.python_attestation_id,
      builder.python_worker_protocol, true, false));
  builder.elements.push_back(media_common::leaf_node("matching", true, rate_limit));
  builder.elements.push_back(media_common::leaf_node("segments", false, rate_limit));
  builder.elements.push_back(media_common::leaf_node("demographics", false, rate_limit));
  builder.elements.push_back(media_common::leaf_node("embeddings", false, rate_limit));
  // Takes no rate limit, unlike the data set leaves above.
  builder.elements.push_back(media_common::leaf_node("audiences.json", false));

  // These three read their leaves directly, as the final `false` says.
  add_ingest_node(builder, "ingest_demographics", "ingest_demographics.py", ImportHeader::V3, "demographics", false);
  add_ingest_node(builder, "ingest_segments", "ingest_segments.py", ImportHeader::V3, "segments", false);
  add_ingest_node(builder, "ingest_embeddings", "ingest_embeddings.py", ImportHeader::V3, "embeddings", false);
  // The final `true` makes this node read the validated copy and wait for the check.
  add_ingest_node(builder, "ingest_audiences", "ingest_audiences.py", ImportHeader::V1, "audiences", true);
  add_ingest_matching_node(builder);
  add_ingest_audiences_report_node(builder);
  return ok();
}

template <typename Compute>
void add_computation_nodes(AbMediaGraphBuilder<Compute>& builder) {
  const feature::FeatureList& features = builder.features;
  const bool lookalike = feature::has_enable_lookalike_audiences(features);
  const bool download = feature::has_enable_advertiser_audience_download(features);
  // These four are in every room, whatever its features. The first three mount only data set
  // ingests, each other, the package and the configuration, so they need none of the optional
  // nodes below.
  add_node(builder, "compute_relevant_users");
  add_node(builder, "compute_overlap");
  add_node(builder, "compute_overlap_statistics");
  // The node always exists, but the right to run it is granted only together with the audience
  // grants.
  add_node(builder, "get_data_attributes");
  // Several nodes of this branch mount elements that the audience branch further down adds:
  // `score_users` mounts `create_audience_user_list`, and `create_audience_user_list_lal` mounts
  // `lal_audience.json`. That is why `lookalike` alone must also be enough to enter that branch.
  if (lookalike) {
    add_node(builder, "prepare_user_data");
    add_node(builder, "score_users");
    add_score_users_for_model_evaluation_node(builder);
    add_estimate_audience_size_for_advertiser_lal_node(builder);
    add_estimate_audience_size_for_publisher_lal_node(builder);
    add_get_lookalike_audience_statistics_id_node(builder);
    add_get_audience_user_list_for_publisher_lal_node(builder);
    add_create_audience_user_list_lal_node(builder);
    add_run_create_audience_user_list_lal_node(builder);
    // The advertiser's list node needs the download feature as well; the publisher's list node
    // above does not.
    if (download) add_get_audience_user_list_for_advertiser_lal_node(builder);
  }
  // Independent of the audience features, since its inputs are the ingest, overlap and
  // relevant-user nodes that every room has.
  if (feature::has_enable_insights(features)) add_node(builder, "compute_insights");
  // Must stay the same condition as `audiences` in `add_diagnostics_and_permissions`; if they
  // drift apart, permissions would name nodes that the graph lacks.
  if (lookalike || feature::has_enable_remarketing(features) || feature::has_enable_rule_based_audiences(features)) {
    // The two parameters are supplied per request, as the parameter files of the audience
    // requests. Both are added even when lookalike audiences are off.
    builder.elements.push_back(media_common::parameter_node("generate_audience.json", true));
    builder.elements.push_back(media_common::parameter_node("lal_audience.json", true));
    add_node(builder, "get_audiences_for_advertiser");
    add_node(builder, "get_audiences_for_publisher");
    add_get_audience_user_list_for_publisher_node(builder);
    add_create_audience_user_list_node(builder);
    add_run_create_audience_user_list_node(builder);
    add_estimate_audience_size_for_advertiser_node(builder);
    add_estimate_audience_size_for_publisher_node(builder);
    if (download) add_get_audience_user_list_for_advertiser_node(builder);
  }
  // The report mounts `score_users_for_model_evaluation`, which only the lookalike branch adds, so
  // this feature has to come together with lookalike audiences.
  if (feature::has_model_performance_evaluation_with_lookalike_audiences(features)) {
    add_retrieve_model_quality_report_node(builder);
  }
}

std::vector<PermissionGrant> execute_and_retrieve(const std::string& node, ParticipantMarks execute,
                                                  ParticipantMarks retrieve) {
  // Running a node and reading its result are separate permissions, so a role can hold one without
  // the other. `compute_insights` uses this to let data partners run the node without reading the
  // result.
  return {{Permission::execute_compute(node), execute}, {Permission::retrieve_compute_result(node), retrieve}};
}

std::vector<PermissionGrant> execute_and_retrieve(const std::string& node, ParticipantMarks both) {
  return execute_and_retrieve(node, both, both);
}

void append(std::vector<PermissionGrant>& grants, std::vector<PermissionGrant> more) {
  // `more` is taken by value, so its grants can be moved out without touching the caller's list.
  for (auto& grant : more) grants.push_back(std::move(grant));
}

template <typename Compute>
proto::ConfigurationElement diagnostic_node(const AbMediaGraphBuilder<Compute>& builder, const std::string& node,
                                            std::string_view suffix, std::string_view file) {
  // Supplies the Python attestation and worker protocol from the builder. The `v0::` prefix
  // selects the namespace's own function over this overload of the same name.
  return v0::diagnostic_node(builder.python_attestation_id, builder.python_worker_protocol, node, suffix, file);
}

template <typename Compute>
void add_diagnostics_and_permissions(AbMediaGraphBuilder<Compute>& builder) {
  const feature::FeatureList& features = builder.features;
  const bool debug = feature::has_enable_debug_mode(features);
  const bool download = feature::has_enable_advertiser_audience_download(features);
  const bool lookalike = feature::has_enable_lookalike_audiences(features);
  // Same condition as the audience branch in `add_computation_nodes`; change both together.
  const bool audiences =
      lookalike || feature::has_enable_remarketing(features) || feature::has_enable_rule_based_audiences(features);
  const bool model_quality = feature::has_model_performance_evaluation_with_lookalike_audiences(features);

  // Taken after the data and computation phases, so a Python node added later would get no
  // diagnostics. A copy keeps the loops below independent of what the builder does while elements
  // and grants are added.
  const std::vector<std::string> python_nodes = builder.python_node_names;
  if (debug) {
    // Two nodes per Python node, one for the log and one for the timings: nine names give 18
    // diagnostic nodes.
    for (const std::string& node : python_nodes) {
      builder.elements.push_back(diagnostic_node(builder, node, "_log", "container.log"));
      builder.elements.push_back(diagnostic_node(builder, node, "_timer_report", "timer_report.csv"));
    }
    // The grants follow in a second pass and are handed over in a single call, after all the
    // diagnostic nodes are in place.
    std::vector<PermissionGrant> grants;
    for (const std::string& node : python_nodes) append(grants, diagnostic_node_grants(node));
    builder.grant_permissions(std::move(grants));
  }

  // What every room grants, whatever its features. The model-quality role is left out here and
  // gets its own room permissions further down. Observers and data partners can read the room but
  // not change its status.
  std::vector<PermissionGrant> base{
      {Permission{proto::RetrieveDataRoomPermission{}}, kAllButModelQuality},
      {Permission{proto::UpdateDataRoomStatusPermission{}}, marks(true, true, false, true)},
      {Permission{proto::RetrievePublishedDatasetsPermission{}}, kAllButModelQuality},
  };
  append(base, execute_and_retrieve("compute_overlap_statistics", kAllButModelQuality));
  // The publisher's four data sets. `audiences` is missing on purpose from this list, because its
  // owner depends on the data partner feature.
  for (const char* leaf : {"matching", "segments", "demographics", "embeddings"}) {
    base.push_back({Permission::leaf_crud(leaf), kPublisher});
  }
  base.push_back({Permission{proto::RetrieveAuditLogPermission{}}, kAllButModelQuality});
  builder.grant_permissions(std::move(base));

  // Development computations are open to the publisher alone, unless audience download is on; then
  // advertisers and agencies may run them too.
  builder.grant_permissions(
      {{Permission{proto::ExecuteDevelopmentComputePermission{}},
        download ? marks(true, true, false, true) : kPublisher}});

  // The audiences data set belongs to the data partners when the room has
  // them, otherwise to the advertisers.
  const ParticipantMarks owner = feature::has_enable_data_partner(features) ? marks(false, false, false, false, true)
                                                                            : kAdvertiser;
  // The ingest report, the validation report and the upload right all follow the same owner. In a
  // room with data partners, the advertisers therefore get none of the three from this list.
  std::vector<PermissionGrant> audience_data = execute_and_retrieve("ingest_audiences_report", owner);
  append(audience_data, execute_and_retrieve(media_common::validation_report_node_id("audiences"), owner));
  audience_data.push_back({Permission::leaf_crud("audiences"), owner});
  builder.grant_permissions(std::move(audience_data));

  // The retrieve marks stop at four, so data partners may run the insights but not read the
  // result.
  if (feature::has_enable_insights(features)) {
    builder.grant_permissions(
        execute_and_retrieve("compute_insights", kAllButModelQuality, marks(true, true, true, true)));
  }
  if (lookalike) {
    // Only nodes that a participant asks for directly are granted. `create_audience_user_list_lal`
    // itself is not among them: advertisers and agencies start it through its trigger,
    // `run_create_audience_user_list_lal`, which mounts it.
    std::vector<PermissionGrant> grants =
        execute_and_retrieve("run_create_audience_user_list_lal", kAdvertiserAndAgency);
    append(grants, execute_and_retrieve("estimate_audience_size_for_publisher_lal", kPublisher));
    append(grants, execute_and_retrieve("estimate_audience_size_for_advertiser_lal", kAdvertiserObserverAgency));
    append(grants, execute_and_retrieve("get_audience_user_list_for_publisher_lal", kPublisher));
    // Unlike the advertiser's size estimate above, the statistics are open to the publisher but
    // not to observers.
    append(grants, execute_and_retrieve("get_lookalike_audience_statistics_id", marks(true, true, false, true)));
    builder.grant_permissions(std::move(grants));
    // Mirrors the condition under which the node was added, so the grant never names an absent
    // node.
    if (download) {
      builder.grant_permissions(
          execute_and_retrieve("get_audience_user_list_for_advertiser_lal", kAdvertiserAndAgency));
    }
  }
  if (audiences) {
    // Covers rooms with any of the three audience features. As with the lookalike nodes, the list
    // itself is reached through its trigger and through the estimate and download nodes, not by a
    // grant on `create_audience_user_list`.
    std::vector<PermissionGrant> grants = execute_and_retrieve("get_audiences_for_publisher", kPublisher);
    append(grants, execute_and_retrieve("get_audience_user_list_for_publisher", kPublisher));
    append(grants, execute_and_retrieve("estimate_audience_size_for_publisher", kPublisher));
    // Data partners may run this node but are left out of the retrieve marks, so its result stays
    // with advertisers, observers and agencies.
    append(grants, execute_and_retrieve("get_audiences_for_advertiser", marks(true, false, true, true, true),
                                        kAdvertiserObserverAgency));
    // Observers can run the advertiser's estimate but get no right to change the published
    // audiences.
    grants.push_back({Permission::leaf_crud("audiences.json"), kAdvertiserAndAgency});
    append(grants, execute_and_retrieve("run_create_audience_user_list", kAdvertiserAndAgency));
    append(grants, execute_and_retrieve("estimate_audience_size_for_advertiser", kAdvertiserObserverAgency));
    append(grants, execute_and_retrieve("get_data_attributes", kAdvertiserAndAgency));
    builder.grant_permissions(std::move(grants));
    if (download) {
      builder.grant_permissions(execute_and_retrieve("get_audience_user_list_for_advertiser", kAdvertiserAndAgency));
    }
  }
  if (model_quality) {
    // The model-quality participant always; everyone else only while the
    // room is being debugged.
    const ParticipantMarks report =
        debug ? marks(true, true, true, true, true, true) : marks(false, false, false, false, false, true);
    // Outside debug mode the report goes to the model-quality role alone: not even the advertiser
    // and publisher get it.
    std::vector<PermissionGrant> grants = execute_and_retrieve("retrieve_model_quality_report", report);
    // This role was left out of the base grants, so without these two it could run the report but
    // neither retrieve the room nor list its published data sets.
    grants.push_back({Permission{proto::RetrieveDataRoomPermission{}}, report});
    grants.push_back({Permission{proto::RetrievePublishedDatasetsPermission{}}, report});
    builder.grant_permissions(std::move(grants));
  }

  // Comes last in the graph phase, after all nodes; `compile_of` then appends the user permission
  // elements behind it.
  builder.elements.push_back(
      media_common::pv_pki_authentication_method(builder.compute.authentication_root_certificate_pem));
}

}  // namespace

// The v0 archive only. `build_nodes` takes its archive as an argument, so v1 can pass another one
// through the same code.
std::string_view media_package_archive() { return support::archive("ab_media_v0"); }

template <typename Compute>
Status build_nodes(AbMediaGraphBuilder<Compute>& builder, std::string_view package_archive) {
  // The only phase that can fail. The order matters: the diagnostics read the Python node names
  // collected by the first two phases, and the permissions refer to the nodes those phases add.
  TRY(add_data_nodes(builder, package_archive));
  add_computation_nodes(builder);
  add_diagnostics_and_permissions(builder);
  return ok();
}

// These match the extern declarations in the header. The template body exists only in this source
// file, so a payload type without a line here would fail to link.
template Status build_nodes(AbMediaGraphBuilder<AbMediaComputeV0>&, std::string_view);
template Status build_nodes(AbMediaGraphBuilder<AbMediaComputeV1>&, std::string_view);

}  // namespace tamric::ab_media::v0
