// The compute graph of v2 and v3 AB media rooms: data nodes, the Python
// nodes of every room and of the feature groups, debug copies, and the
// permission table.
#include "ab_media/v2/graph.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ab_media/v0/package_config.h"
#include "ab_media/v0/package_script.h"
#include "compiler/attestation_element.h"
#include "environment/env.h"
#include "feature/flags.h"
#include "media_common/layouts.h"
#include "media_common/nodes.h"
#include "templates/embedded.h"

namespace tamric::ab_media::v2 {

namespace {

using v0::ImportHeader;

constexpr std::string_view kPackageNode = "pv_media_dcr";
// The same requirements file is used whatever script set the traits choose.
constexpr std::string_view kRequirements = "ab_media/v2/requirements.txt";

// --- the Python nodes ----------------------------------------------------------

// How a node's script is mounted: "<node>_script.py" as "run.py" or
// "view.py", or "<node>_script" as "ingest.py".
enum class ScriptKind : std::uint8_t { Run, View, Ingest };

// (file name under /input, node); the tables come from their validation
// nodes under the paths the scripts knew their ingested forms by.
using Mount = std::pair<std::string_view, std::string_view>;

// Path first, node second; both are string views, so a swapped pair would still compile. With
// kMatching a script opens "/input/ingest_matching" and gets the output of the node
// "matching_validation".
constexpr Mount kPackage{"pv_media_dcr.tar.gz", "pv_media_dcr"};
constexpr Mount kConfig{"config.json", "config.json"};
constexpr Mount kMatching{"ingest_matching", "matching_validation"};
constexpr Mount kSegments{"ingest_segments", "segments_validation"};
constexpr Mount kDemographics{"ingest_demographics", "demographics_validation"};
constexpr Mount kAudiences{"ingest_audiences", "audiences_validation"};
// For a node mounted under its own name: own("embeddings") is {"embeddings", "embeddings"}, read
// at "/input/embeddings".
constexpr Mount own(std::string_view node) { return {node, node}; }

// One Python node: its script body (a template path), the prologue's import
// header (none for the trigger, which needs no package), how the script is
// mounted and the mounts after it. The table of the scripts' tests lists the
// same.
struct NodeScript {
  // The key node_script searches by, and the stem of the script element's name. Names must be
  // unique, since the first match wins.
  std::string_view node;
  // Used as it stands unless the V7 script set is chosen and kV7Bodies lists the node.
  std::string_view body;
  std::optional<ImportHeader> header;
  // Decides both the suffix of the script element and the file name the script is mounted as.
  ScriptKind kind;
  // Kept in this order after the script's own mount. add_python_node derives the dependencies from
  // the mounts, so an entry here is also an edge of the graph.
  std::vector<Mount> mounts;
};

// The v7 body of the nodes whose v7 script differs (same header); the others
// run their v2 body in v7 rooms too.
constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kV7Bodies = {{
    {"ingest_embeddings", "ab_media/v7/ingest_embeddings.py"},
    {"compute_relevant_users", "ab_media/v7/compute_relevant_users.py"},
    {"compute_overlap", "ab_media/v7/compute_overlap.py"},
    {"get_data_attributes", "ab_media/v7/get_data_attributes.py"},
    {"compute_insights", "ab_media/v7/compute_insights.py"},
    {"create_audience_user_list", "ab_media/v7/create_audience_user_list.py"},
    {"create_audience_user_list_lal", "ab_media/v7/create_audience_user_list_lal.py"},
    {"prepare_user_data", "ab_media/v7/prepare_user_data.py"},
    {"score_users", "ab_media/v7/score_users.py"},
    {"score_users_for_model_evaluation", "ab_media/v7/score_users_for_model_evaluation.py"},
    {"get_audience_user_list_for_publisher", "ab_media/v7/get_audience_user_list_for_publisher.py"},
    {"get_audience_user_list_for_advertiser", "ab_media/v7/get_audience_user_list_for_advertiser.py"},
    {"get_audience_user_list_for_publisher_lal", "ab_media/v7/get_audience_user_list_for_publisher_lal.py"},
    {"get_audience_user_list_for_advertiser_lal", "ab_media/v7/get_audience_user_list_for_advertiser_lal.py"},
}};

// kV7Bodies is searched only for the V7 set. "compute_overlap" finds
// "ab_media/v7/compute_overlap.py" there, while "compute_overlap_statistics" has no entry and
// falls through to its own v0 body. A name in kV7Bodies that matches no node is not reported, so
// the two tables must be kept in step by hand.
std::string_view body_of(const NodeScript& entry, ScriptSet scripts) {
  if (scripts == ScriptSet::V7) {
    for (const auto& [node, body] : kV7Bodies) {
      if (node == entry.node) return body;
    }
  }
  return entry.body;
}

// The table is built once, on the first call, and lives until the program ends, so references to
// its entries stay valid. Its row order has no effect on the graph: add_computation_nodes decides
// which nodes are added and in which order.
const std::vector<NodeScript>& node_scripts() {
  using enum ImportHeader;
  using enum ScriptKind;
  // Mounts refer to nodes by name, so an entry may name only nodes that are present whenever the
  // entry itself is added. "score_users", for instance, needs "create_audience_user_list", which
  // any lookalike room also gets.
  static const std::vector<NodeScript> table = {
      // The nodes of every room.
      {"ingest_embeddings", "ab_media/v0/ingest_embeddings.py", V3, Ingest, {own("embeddings"), kPackage, kConfig}},
      {"compute_relevant_users", "ab_media/v2/compute_relevant_users.py", V2, Run,
       {own("ingest_embeddings"), kSegments, kMatching, kPackage}},
      {"compute_overlap", "ab_media/v2/compute_overlap.py", V1, Run, {kMatching, kAudiences, kPackage}},
      {"compute_overlap_statistics", "ab_media/v0/compute_overlap_statistics.py", V1, Run,
       {own("compute_overlap"), kPackage, kConfig}},
      {"get_data_attributes", "ab_media/v2/get_data_attributes.py", V3, Run,
       {kDemographics, kSegments, kPackage, kConfig}},
      // Estimates, statistics, insights, user lists and their triggers.
      {"estimate_audience_size_for_advertiser", "ab_media/v0/estimate_audience_size_for_advertiser.py", V1, Run,
       {own("create_audience_user_list"), own("audiences.json"), own("generate_audience.json"), kPackage, kConfig}},
      {"estimate_audience_size_for_advertiser_lal", "ab_media/v0/estimate_audience_size_for_advertiser_lal.py", V1,
       Run,
       {own("create_audience_user_list_lal"), own("audiences.json"), own("lal_audience.json"), kPackage, kConfig}},
      {"estimate_audience_size_for_publisher", "ab_media/v0/estimate_audience_size_for_publisher.py", V1, Run,
       {own("create_audience_user_list"), own("audiences.json"), own("generate_audience.json"), kPackage, kConfig}},
      {"estimate_audience_size_for_publisher_lal", "ab_media/v0/estimate_audience_size_for_publisher_lal.py", V1, Run,
       {own("create_audience_user_list_lal"), own("audiences.json"), own("lal_audience.json"), kPackage, kConfig}},
      {"get_lookalike_audience_statistics_id", "ab_media/v0/get_lookalike_audience_statistics_id.py", V1, Run,
       {own("score_users"), own("generate_audience.json"), kPackage, kConfig}},
      {"compute_insights", "ab_media/v2/compute_insights.py", V4, Run,
       {own("compute_relevant_users"), own("compute_overlap"), kMatching, kDemographics, kSegments, kPackage,
        kConfig}},
      {"create_audience_user_list", "ab_media/v2/create_audience_user_list.py", V3, Run,
       {own("compute_overlap"), kMatching, kDemographics, kSegments, own("ingest_embeddings"), kPackage,
        own("generate_audience.json"), own("compute_relevant_users"), kConfig}},
      {"create_audience_user_list_lal", "ab_media/v2/create_audience_user_list_lal.py", V3, Run,
       {own("score_users"), kDemographics, kSegments, own("lal_audience.json"), own("compute_relevant_users"),
        own("compute_overlap"), kPackage, kConfig}},
      // The triggers write nothing: the lists leave the room only through the
      // downloads' checks.
      {"run_create_audience_user_list", "ab_media/v0/run_create_audience_user_list.py", std::nullopt, Run,
       {own("create_audience_user_list")}},
      {"run_create_audience_user_list_lal", "ab_media/v0/run_create_audience_user_list.py", std::nullopt, Run,
       {own("create_audience_user_list_lal")}},
      // Scoring, model quality, downloads and the audience lists.
      {"prepare_user_data", "ab_media/v2/prepare_user_data.py", V2, Run,
       {kDemographics, kSegments, own("ingest_embeddings"), own("compute_relevant_users"), kMatching,
        own("compute_overlap"), kPackage, kConfig}},
      {"score_users", "ab_media/v2/score_users.py", V2, Run,
       {own("create_audience_user_list"), own("prepare_user_data"), kPackage, kConfig}},
      {"score_users_for_model_evaluation", "ab_media/v2/score_users_for_model_evaluation.py", V2, Run,
       {own("compute_overlap"), own("prepare_user_data"), kPackage}},
      {"retrieve_model_quality_report", "ab_media/v0/retrieve_model_quality_report.py", V1, Run,
       {own("score_users_for_model_evaluation"), kPackage}},
      {"get_audience_user_list_for_publisher", "ab_media/v0/get_audience_user_list_for_publisher.py", V1, Run,
       {own("generate_audience.json"), own("audiences.json"), own("create_audience_user_list"), kPackage, kConfig}},
      {"get_audience_user_list_for_advertiser", "ab_media/v0/get_audience_user_list_for_advertiser.py", V1, Run,
       {own("generate_audience.json"), own("audiences.json"), own("create_audience_user_list"), kPackage, kConfig}},
      {"get_audience_user_list_for_publisher_lal", "ab_media/v0/get_audience_user_list_for_publisher_lal.py", V1, Run,
       {own("audiences.json"), own("lal_audience.json"), own("create_audience_user_list_lal"), kPackage, kConfig}},
      {"get_audience_user_list_for_advertiser_lal", "ab_media/v0/get_audience_user_list_for_advertiser_lal.py", V1,
       Run,
       {own("audiences.json"), own("lal_audience.json"), own("create_audience_user_list_lal"), kPackage, kConfig}},
      {"get_audiences_for_advertiser", "ab_media/v0/get_audiences_for_advertiser.py", V5, Run,
       {own("audiences.json"), own("compute_overlap"), kConfig, kPackage}},
      {"get_audiences_for_publisher", "ab_media/v0/get_audiences_for_publisher.py", V6, View,
       {own("audiences.json"), kConfig, kPackage}},
  };
  return table;
}

// A linear search by exact name. The names passed in are literals of this file, so a miss is a
// programming error and panics instead of returning a failing Status.
const NodeScript& node_script(std::string_view node) {
  for (const NodeScript& entry : node_scripts()) {
    if (entry.node == node) return entry;
  }
  panic("no script for the AB media node " + std::string(node));
}

// Without a header the script is the body alone, with no package unpacked and no error wrapper
// imported; the two run_create_audience_user_list triggers work this way. Otherwise the prologue
// comes first. The V7 set changes the body only, so a V7 body must fit the header its entry
// already has.
std::string script_text(const NodeScript& entry, ScriptSet scripts) {
  const std::string_view body = body_of(entry, scripts);
  if (!entry.header) return std::string(templates::get(body));
  return v0::package_script(*entry.header, body);
}

// The script element, then the node through the context's environment frame.
template <typename Compute>
Status add_node(AbMediaBuildContext<Compute>& context, ScriptSet scripts, const NodeScript& entry,
                std::vector<Mount> extra = {}) {
  const std::string node(entry.node);
  const bool ingest = entry.kind == ScriptKind::Ingest;
  // For "score_users" the element is "score_users_script.py" and the file "run.py"; for
  // "ingest_embeddings" they are "ingest_embeddings_script" and "ingest.py".
  // "get_audiences_for_publisher" is mounted as "view.py".
  const std::string element = node + (ingest ? "_script" : "_script.py");
  const std::string file = ingest ? "ingest.py" : entry.kind == ScriptKind::View ? "view.py" : "run.py";
  context.add_static_content_node(element, script_text(entry, scripts));
  // The script is the first mount, and its path has to equal the last component of the script
  // path, because the container's command runs that file. The spec owns strings, so the views from
  // the table are copied into it.
  PythonNodeSpec spec{node, "/input/" + file, {{file, element}}};
  for (const auto& [path, dependency] : entry.mounts) spec.mounts.push_back({std::string(path), std::string(dependency)});
  for (const auto& [path, dependency] : extra) spec.mounts.push_back({std::string(path), std::string(dependency)});
  return context.add_python_node(std::move(spec));
}

// Lookup by name. A string literal converts to std::string_view but not to NodeScript, so calls
// such as add_node(context, scripts, "compute_overlap") choose this overload.
template <typename Compute>
Status add_node(AbMediaBuildContext<Compute>& context, ScriptSet scripts, std::string_view node) {
  return add_node(context, scripts, node_script(node));
}

// --- node builders --------------------------------------------------------------

#define AB_MEDIA_NODE_BUILDER(node)                                                   \
  template <typename Compute>                                                         \
  Status add_##node##_node(AbMediaBuildContext<Compute>& context, ScriptSet scripts) { \
    return add_node(context, scripts, #node);                                         \
  }

// Each line defines a function such as add_ingest_embeddings_node, and #node turns the same token
// into the lookup name. A name missing from node_scripts still compiles and panics in node_script
// when the builder runs. The two lookalike downloads are written out below because their mounts
// depend on the room's features.
AB_MEDIA_NODE_BUILDER(ingest_embeddings)
AB_MEDIA_NODE_BUILDER(prepare_user_data)
AB_MEDIA_NODE_BUILDER(score_users)
AB_MEDIA_NODE_BUILDER(score_users_for_model_evaluation)
AB_MEDIA_NODE_BUILDER(estimate_audience_size_for_advertiser_lal)
AB_MEDIA_NODE_BUILDER(estimate_audience_size_for_publisher_lal)
AB_MEDIA_NODE_BUILDER(get_lookalike_audience_statistics_id)
AB_MEDIA_NODE_BUILDER(create_audience_user_list_lal)
AB_MEDIA_NODE_BUILDER(run_create_audience_user_list_lal)
AB_MEDIA_NODE_BUILDER(compute_insights)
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
Status add_lookalike_download_node(AbMediaBuildContext<Compute>& context, ScriptSet scripts, std::string_view node) {
  // With lookalike audiences alone the list stays empty. With remarketing, the publisher's
  // download gets "compute_overlap" as its last table mount, after "config.json". That node is
  // part of every room, so the mount can be resolved. Since mounts become dependencies, naming it
  // is what makes the download wait.
  std::vector<Mount> extra;
  if (feature::has_enable_remarketing(context.features) || feature::has_enable_rule_based_audiences(context.features)) {
    extra.push_back(own("compute_overlap"));
  }
  return add_node(context, scripts, node_script(node), std::move(extra));
}

template <typename Compute>
Status add_get_audience_user_list_for_publisher_lal_node(AbMediaBuildContext<Compute>& context, ScriptSet scripts) {
  return add_lookalike_download_node(context, scripts, "get_audience_user_list_for_publisher_lal");
}

template <typename Compute>
Status add_get_audience_user_list_for_advertiser_lal_node(AbMediaBuildContext<Compute>& context, ScriptSet scripts) {
  return add_lookalike_download_node(context, scripts, "get_audience_user_list_for_advertiser_lal");
}

// Both nodes mount the leaf "audiences.json", which add_data_nodes puts in every room, so they
// need none of the parameters from add_audience_parameter_nodes.
template <typename Compute>
Status add_get_audiences_nodes(AbMediaBuildContext<Compute>& context, ScriptSet scripts) {
  TRY(add_node(context, scripts, "get_audiences_for_advertiser"));
  return add_node(context, scripts, "get_audiences_for_publisher");
}

// Pushed straight to the elements, so the names do not enter python_node_names and get no log or
// timer copies in debug mode. Scripts mount them like files, for instance "generate_audience.json"
// in "create_audience_user_list".
template <typename Compute>
void add_audience_parameter_nodes(AbMediaBuildContext<Compute>& context) {
  context.elements.push_back(media_common::parameter_node("generate_audience.json", true));
  context.elements.push_back(media_common::parameter_node("lal_audience.json", true));
}

// The suffix must equal the one in kPerNodeRows, because the debug grants build the same name on
// their own: "score_users" gives "score_users_log" in both places. The timer report below is
// paired in the same way.
template <typename Compute>
void add_log_node(AbMediaBuildContext<Compute>& context, const std::string& node) {
  context.elements.push_back(v0::diagnostic_node(context.python_attestation_id, context.python_worker_protocol, node,
                                                 "_log", "container.log"));
}

template <typename Compute>
void add_timer_report_node(AbMediaBuildContext<Compute>& context, const std::string& node) {
  context.elements.push_back(v0::diagnostic_node(context.python_attestation_id, context.python_worker_protocol, node,
                                                 "_timer_report", "timer_report.csv"));
}

// --- the permission table ----------------------------------------------------------

enum class Kind : std::uint8_t {
  Execute,
  Retrieve,
  Leaf,
  // From here on the kinds concern the whole room; their rows leave the node empty and
  // permission_of ignores it.
  RetrieveDataRoom,
  UpdateStatus,
  RetrievePublished,
  AuditLog,
  Development,
};

// When a row is granted.
enum class When : std::uint8_t {
  // Download and NoDownload, like DataPartner and NoDataPartner, exclude each other, so one side
  // of such a pair is granted in any room. The audiences leaf goes either to the data partner or
  // to the advertiser this way.
  Always,
  Download,
  NoDownload,
  DataPartner,
  NoDataPartner,
  Insights,
  Lookalike,
  // Both conditions must hold, as the advertiser's lookalike download is built only inside the
  // lookalike block and only with downloads on.
  LookalikeDownload,
  Audiences,  // lookalike, remarketing or rule-based audiences
  AudiencesDownload,
  ModelQuality,  // model evaluation with lookalike audiences
};

// One row: the roles in the order advertiser, publisher, observer, agency,
// data partner, model quality; 'x' granted, 'd' granted in debug mode only,
// '.' not granted. A row holds for the versions of its mask.
struct GrantRow {
  Kind kind;
  std::string_view node;
  // Must hold six characters: marks_of reads positions 0 to 5 without checking the length.
  std::string_view roles;
  When when;
  std::uint8_t versions;
};

// The masks tell versions apart only if each GrantVersion value has a bit of its own. A row marked
// kFromV3 is then skipped for v2, whose traits pass GrantVersion::V2.
constexpr std::uint8_t kV2 = static_cast<std::uint8_t>(GrantVersion::V2);
constexpr std::uint8_t kV3 = static_cast<std::uint8_t>(GrantVersion::V3);
constexpr std::uint8_t kV4 = static_cast<std::uint8_t>(GrantVersion::V4);
constexpr std::uint8_t kAll = kV2 | kV3 | kV4;
constexpr std::uint8_t kFromV3 = kV3 | kV4;
constexpr std::uint8_t kUpToV3 = kV2 | kV3;

// Granted per Python node (N<suffix>) and per validated table (T<suffix>)
// in debug mode.
constexpr std::array<std::pair<Kind, std::string_view>, 4> kPerNodeRows = {{
    {Kind::Execute, "_log"},
    {Kind::Retrieve, "_log"},
    {Kind::Execute, "_timer_report"},
    {Kind::Retrieve, "_timer_report"},
}};
// Appended to the table's name: "matching" gives "matching_validation", the node scripts mount as
// "ingest_matching", and "matching_validation_log".
constexpr std::array<std::pair<Kind, std::string_view>, 4> kPerTableRows = {{
    {Kind::Execute, "_validation"},
    {Kind::Retrieve, "_validation"},
    {Kind::Execute, "_validation_log"},
    {Kind::Retrieve, "_validation_log"},
}};
// The model-quality participant is left out, so debug mode does not open node logs or validated
// tables to it.
constexpr std::string_view kDebugRoles = "xxxxx.";

// These names start with the value of kPythonEnvironment, written out, so renaming the environment
// means changing them as well. The rows have a table of their own because their grants come before
// the debug grants, while kRows follows them.
constexpr std::array<GrantRow, 2> kEnvironmentRows = {{
    {Kind::Execute, "pv_media_dcr_python_env_report", "xxxxxx", When::Always, kAll},
    {Kind::Retrieve, "pv_media_dcr_python_env_report", "xxxxxx", When::Always, kAll},
}};

// The rows of every version in grant order. v2 rooms validate each table in
// an environment of its own, whose report the publisher may read; from v3 on
// tables share one, whose report everyone may read. v2 and v3 grant
// "ingest_audiences_report" to data partners although no room builds it:
// requests that name it fail in the enclave.
constexpr std::array<GrantRow, 71> kRows = {{
    {Kind::RetrieveDataRoom, "", "xxxxx.", When::Always, kAll},
    {Kind::UpdateStatus, "", "xx.x..", When::Always, kAll},
    {Kind::RetrievePublished, "", "xxxxx.", When::Always, kAll},
    {Kind::Execute, "compute_overlap_statistics", "xxxxx.", When::Always, kAll},
    {Kind::Retrieve, "compute_overlap_statistics", "xxxxx.", When::Always, kAll},
    {Kind::Leaf, "matching", ".x....", When::Always, kAll},
    {Kind::Execute, "matching_validation_report", ".x....", When::Always, kAll},
    {Kind::Retrieve, "matching_validation_report", ".x....", When::Always, kAll},
    {Kind::Execute, "matching_validation_env_report", ".x....", When::Always, kV2},
    {Kind::Retrieve, "matching_validation_env_report", ".x....", When::Always, kV2},
    {Kind::Leaf, "segments", ".x....", When::Always, kAll},
    {Kind::Execute, "segments_validation_report", ".x....", When::Always, kAll},
    {Kind::Retrieve, "segments_validation_report", ".x....", When::Always, kAll},
    {Kind::Execute, "segments_validation_env_report", ".x....", When::Always, kV2},
    {Kind::Retrieve, "segments_validation_env_report", ".x....", When::Always, kV2},
    {Kind::Leaf, "demographics", ".x....", When::Always, kAll},
    {Kind::Execute, "demographics_validation_report", ".x....", When::Always, kAll},
    {Kind::Retrieve, "demographics_validation_report", ".x....", When::Always, kAll},
    {Kind::Execute, "demographics_validation_env_report", ".x....", When::Always, kV2},
    {Kind::Retrieve, "demographics_validation_env_report", ".x....", When::Always, kV2},
    {Kind::Leaf, "embeddings", ".x....", When::Always, kAll},
    {Kind::AuditLog, "", "xxxxx.", When::Always, kAll},
    {Kind::Execute, "__validation_python_env_env_report", "xxxxx.", When::Always, kFromV3},
    {Kind::Retrieve, "__validation_python_env_env_report", "xxxxx.", When::Always, kFromV3},
    {Kind::Development, "", "xx.x..", When::Download, kAll},
    {Kind::Development, "", ".x....", When::NoDownload, kAll},
    {Kind::Execute, "ingest_audiences_report", "....x.", When::DataPartner, kUpToV3},
    {Kind::Retrieve, "ingest_audiences_report", "....x.", When::DataPartner, kUpToV3},
    {Kind::Execute, "audiences_validation_report", "....x.", When::DataPartner, kAll},
    {Kind::Retrieve, "audiences_validation_report", "....x.", When::DataPartner, kAll},
    {Kind::Leaf, "audiences", "....x.", When::DataPartner, kAll},
    {Kind::Execute, "audiences_validation_report", "x.....", When::NoDataPartner, kAll},
    {Kind::Retrieve, "audiences_validation_report", "x.....", When::NoDataPartner, kAll},
    {Kind::Leaf, "audiences", "x.....", When::NoDataPartner, kAll},
    // Data partners may start the insights but not read them.
    {Kind::Execute, "compute_insights", "xxxxx.", When::Insights, kAll},
    {Kind::Retrieve, "compute_insights", "xxxx..", When::Insights, kAll},
    {Kind::Execute, "run_create_audience_user_list_lal", "x..x..", When::Lookalike, kAll},
    {Kind::Retrieve, "run_create_audience_user_list_lal", "x..x..", When::Lookalike, kAll},
    {Kind::Execute, "estimate_audience_size_for_publisher_lal", ".x....", When::Lookalike, kAll},
    {Kind::Retrieve, "estimate_audience_size_for_publisher_lal", ".x....", When::Lookalike, kAll},
    {Kind::Execute, "estimate_audience_size_for_advertiser_lal", "x.xx..", When::Lookalike, kAll},
    {Kind::Retrieve, "estimate_audience_size_for_advertiser_lal", "x.xx..", When::Lookalike, kAll},
    {Kind::Execute, "get_audience_user_list_for_publisher_lal", ".x....", When::Lookalike, kAll},
    {Kind::Retrieve, "get_audience_user_list_for_publisher_lal", ".x....", When::Lookalike, kAll},
    {Kind::Execute, "get_lookalike_audience_statistics_id", "xx.x..", When::Lookalike, kAll},
    {Kind::Retrieve, "get_lookalike_audience_statistics_id", "xx.x..", When::Lookalike, kAll},
    {Kind::Execute, "get_audience_user_list_for_advertiser_lal", "x..x..", When::LookalikeDownload, kAll},
    {Kind::Retrieve, "get_audience_user_list_for_advertiser_lal", "x..x..", When::LookalikeDownload, kAll},
    {Kind::Execute, "get_audiences_for_publisher", ".x....", When::Audiences, kAll},
    {Kind::Retrieve, "get_audiences_for_publisher", ".x....", When::Audiences, kAll},
    {Kind::Execute, "get_audience_user_list_for_publisher", ".x....", When::Audiences, kAll},
    {Kind::Retrieve, "get_audience_user_list_for_publisher", ".x....", When::Audiences, kAll},
    {Kind::Execute, "estimate_audience_size_for_publisher", ".x....", When::Audiences, kAll},
    {Kind::Retrieve, "estimate_audience_size_for_publisher", ".x....", When::Audiences, kAll},
    {Kind::Execute, "get_audiences_for_advertiser", "x.xxx.", When::Audiences, kAll},
    {Kind::Retrieve, "get_audiences_for_advertiser", "x.xx..", When::Audiences, kAll},
    {Kind::Leaf, "audiences.json", "x..x..", When::Audiences, kAll},
    {Kind::Execute, "run_create_audience_user_list", "x..x..", When::Audiences, kAll},
    {Kind::Retrieve, "run_create_audience_user_list", "x..x..", When::Audiences, kAll},
    {Kind::Execute, "estimate_audience_size_for_advertiser", "x.xx..", When::Audiences, kAll},
    {Kind::Retrieve, "estimate_audience_size_for_advertiser", "x.xx..", When::Audiences, kAll},
    {Kind::Execute, "get_data_attributes", "x..x..", When::Audiences, kAll},
    {Kind::Retrieve, "get_data_attributes", "x..x..", When::Audiences, kAll},
    // v2 grants the download whenever downloads are on, also when no
    // audience flag built the node.
    {Kind::Execute, "get_audience_user_list_for_advertiser", "x..x..", When::AudiencesDownload, kFromV3},
    {Kind::Retrieve, "get_audience_user_list_for_advertiser", "x..x..", When::AudiencesDownload, kFromV3},
    {Kind::Execute, "get_audience_user_list_for_advertiser", "x..x..", When::Download, kV2},
    {Kind::Retrieve, "get_audience_user_list_for_advertiser", "x..x..", When::Download, kV2},
    // The model-quality participant always; everyone else only while the
    // room is being debugged.
    {Kind::Execute, "retrieve_model_quality_report", "dddddx", When::ModelQuality, kAll},
    {Kind::Retrieve, "retrieve_model_quality_report", "dddddx", When::ModelQuality, kAll},
    {Kind::RetrieveDataRoom, "", "dddddx", When::ModelQuality, kAll},
    {Kind::RetrievePublished, "", "dddddx", When::ModelQuality, kAll},
}};

// Kinds bound to a node pass the name on; for the others the argument is unused. The switch has no
// default, which lets a compiler warn about a kind added without a case; a value outside the enum
// reaches the panic.
proto::Permission permission_of(Kind kind, const std::string& node) {
  switch (kind) {
    case Kind::Execute: return proto::Permission::execute_compute(node);
    case Kind::Retrieve: return proto::Permission::retrieve_compute_result(node);
    case Kind::Leaf: return proto::Permission::leaf_crud(node);
    case Kind::RetrieveDataRoom: return proto::Permission{proto::RetrieveDataRoomPermission{}};
    case Kind::UpdateStatus: return proto::Permission{proto::UpdateDataRoomStatusPermission{}};
    case Kind::RetrievePublished: return proto::Permission{proto::RetrievePublishedDatasetsPermission{}};
    case Kind::AuditLog: return proto::Permission{proto::RetrieveAuditLogPermission{}};
    case Kind::Development: return proto::Permission{proto::ExecuteDevelopmentComputePermission{}};
  }
  panic("grant row without a kind");
}

// Turns a role string into six marks in the table's column order. "dddddx" gives only the last
// mark outside debug mode and all six in it, while "xx.x.." gives the first, second and fourth
// either way. Any other character counts as not granted.
media_common::ParticipantMarks marks_of(std::string_view roles, bool debug) {
  const auto on = [&](std::size_t i) { return roles[i] == 'x' || (debug && roles[i] == 'd'); };
  return {on(0), on(1), on(2), on(3), on(4), on(5)};
}

// The feature list reduced to what the rows ask for, so a row is decided without looking at the
// features again. A lookalike room has audiences set too and therefore gets the rows of both.
struct Switches {
  bool debug, download, data_partner, insights, lookalike, audiences, model_quality;

  bool holds(When when) const {
    switch (when) {
      case When::Always: return true;
      case When::Download: return download;
      case When::NoDownload: return !download;
      case When::DataPartner: return data_partner;
      case When::NoDataPartner: return !data_partner;
      case When::Insights: return insights;
      case When::Lookalike: return lookalike;
      case When::LookalikeDownload: return lookalike && download;
      case When::Audiences: return audiences;
      case When::AudiencesDownload: return audiences && download;
      case When::ModelQuality: return model_quality;
    }
    // Reached only by a value outside When; such a row is not granted.
    return false;
  }
};

// Goes through the rows in table order and keeps that order in the grants. A row needs a matching
// version bit and a condition that holds; for v2 the "__validation_python_env_env_report" rows
// fail the first test, and without insights the "compute_insights" rows fail the second. Debug
// mode affects the marks alone, not whether a row is taken.
template <std::size_t N>
void append_rows(std::vector<media_common::PermissionGrant>& grants, const std::array<GrantRow, N>& rows,
                 const Switches& switches, GrantVersion version) {
  for (const GrantRow& row : rows) {
    if ((row.versions & static_cast<std::uint8_t>(version)) == 0 || !switches.holds(row.when)) continue;
    grants.push_back({permission_of(row.kind, std::string(row.node)), marks_of(row.roles, switches.debug)});
  }
}

// Joins the name with each suffix: "score_users" and kPerNodeRows give execute and retrieve on
// "score_users_log", then the same on "score_users_timer_report". The caller decides whether the
// room is in debug mode; kDebugRoles has no 'd', so the true passed here does not alter the marks.
void append_per_name(std::vector<media_common::PermissionGrant>& grants,
                     const std::array<std::pair<Kind, std::string_view>, 4>& rows, const std::string& name) {
  for (const auto& [kind, suffix] : rows) {
    grants.push_back({permission_of(kind, name + std::string(suffix)), marks_of(kDebugRoles, true)});
  }
}

}  // namespace

// Does not test debug mode, so callers must ask for these grants in debug rooms only. The result
// is four grants, execute and retrieve on the validation node and then on its log.
std::vector<media_common::PermissionGrant> validation_debug_permissions(std::string_view dataset) {
  std::vector<media_common::PermissionGrant> grants;
  append_per_name(grants, kPerTableRows, std::string(dataset));
  return grants;
}

namespace {

// --- the graph ------------------------------------------------------------------

constexpr std::array<std::string_view, 4> kValidatedTables = {"audiences", "matching", "segments", "demographics"};

// Adds what the scripts are built on: configuration, Python environment, package, attestation
// elements, then the tables with their validation nodes. A bad attestation specification or a
// failing validation node ends the build, with the elements added so far left in the context.
template <typename Compute>
Status add_data_nodes(AbMediaBuildContext<Compute>& context, const GraphTraits& traits) {
  const Compute& compute = context.compute;
  const feature::FeatureList& features = context.features;
  std::string config;
  config.reserve(128);
  v0::AbMediaPackageConfig::of(features, compute.model_evaluation).to_json(config);
  context.add_static_content_node("config.json", std::move(config));
  // The environment's nodes must be in place before add_computation_nodes, since the Python nodes
  // run inside this environment.
  environment::add_environment_creation_nodes(
      kPythonEnvironment, context.elements, templates::get(kRequirements), context.driver_attestation_id,
      context.driver_worker_protocol, context.python_attestation_id, context.python_worker_protocol, std::nullopt,
      std::nullopt);
  context.add_static_content_node(std::string(kPackageNode), std::string(traits.media_package_archive()));

  // The driver specification first: of two bad ones, it is reported.
  context.elements.push_back(TRY(compiler::attestation_element(
      context.driver_attestation_id, compute.driver_enclave_specification.attestation_proto_base64)));
  context.elements.push_back(TRY(compiler::attestation_element(
      context.python_attestation_id, compute.python_enclave_specification.attestation_proto_base64)));

  // Stays empty without the feature. When set, the same limit goes to the four validated tables
  // and to "embeddings"; "audiences.json" is created without it.
  std::optional<proto::RateLimitingConfig> rate_limit;
  if (feature::has_enable_rate_limiting_on_publish_dataset(features)) {
    rate_limit = media_common::window_rate_limit(compute.rate_limit_publish_data_window_seconds,
                                                 compute.rate_limit_publish_data_num_per_window);
  }
  // One format for both the audiences and the matching table, so the ids of the two sides are
  // checked alike.
  const auto format = media_common::effective_matching_id_format(compute.matching_id_format,
                                                                 compute.hash_matching_id_with);
  // Parallel to kValidatedTables: audiences, matching, segments, demographics, with the users
  // configuration belonging to matching. Reordering one array alone would check a table against
  // another table's configuration.
  const std::array<validation_config::ValidationConfigV0, 4> configs = {
      traits.audiences_validation_config(format),
      media_common::users_validation_config(format, std::nullopt),
      media_common::segments_validation_config(),
      media_common::demographics_validation_config(),
  };
  const bool drop_invalid_rows = feature::has_enable_drop_invalid_rows(features);
  for (std::size_t i = 0; i < kValidatedTables.size(); ++i) {
    const std::string_view table = kValidatedTables[i];
    // The flag is true for index 0 and 1, audiences and matching, and false for segments and
    // demographics, so the order of kValidatedTables matters here too.
    context.elements.push_back(media_common::leaf_node(std::string(table), i < 2, rate_limit));
    // The leaf comes first and its validation directly after it. The builder receives the element
    // list and not the context, so its nodes stay out of python_node_names and get no copies from
    // the debug loop; their debug grants come from kPerTableRows.
    TRY(traits.build_validation_node(context.elements, table, table, configs[i], context.driver_attestation_id,
                                     context.driver_worker_protocol, context.python_attestation_id,
                                     context.python_worker_protocol, true, false, drop_invalid_rows));
  }
  // Has no validation node; "ingest_embeddings" mounts this leaf itself.
  context.elements.push_back(media_common::leaf_node("embeddings", false, rate_limit));
  // Present in every room, though its grant in kRows depends on the audience features.
  context.elements.push_back(media_common::leaf_node("audiences.json", false));
  return ok();
}

// The order of these calls is also the order of python_node_names, and thereby of the debug copies
// and their grants. Elements are not sorted by dependency: with lookalike audiences "score_users"
// is added before "create_audience_user_list", which it mounts.
template <typename Compute>
Status add_computation_nodes(AbMediaBuildContext<Compute>& context, ScriptSet scripts) {
  const feature::FeatureList& features = context.features;
  const bool lookalike = feature::has_enable_lookalike_audiences(features);
  const bool download = feature::has_enable_advertiser_audience_download(features);
  // These five nodes belong to every room; the groups below mount their results, for example
  // "compute_overlap" and "compute_relevant_users".
  TRY(add_ingest_embeddings_node(context, scripts));
  TRY(add_node(context, scripts, "compute_relevant_users"));
  TRY(add_node(context, scripts, "compute_overlap"));
  TRY(add_node(context, scripts, "compute_overlap_statistics"));
  TRY(add_node(context, scripts, "get_data_attributes"));
  // Several of these nodes mount parameters and user lists from the audience block further down.
  // That works because lookalike alone is enough to switch that block on, so the two conditions
  // must stay linked.
  if (lookalike) {
    TRY(add_prepare_user_data_node(context, scripts));
    TRY(add_score_users_node(context, scripts));
    TRY(add_score_users_for_model_evaluation_node(context, scripts));
    TRY(add_estimate_audience_size_for_advertiser_lal_node(context, scripts));
    TRY(add_estimate_audience_size_for_publisher_lal_node(context, scripts));
    TRY(add_get_lookalike_audience_statistics_id_node(context, scripts));
    TRY(add_get_audience_user_list_for_publisher_lal_node(context, scripts));
    TRY(add_create_audience_user_list_lal_node(context, scripts));
    TRY(add_run_create_audience_user_list_lal_node(context, scripts));
    if (download) TRY(add_get_audience_user_list_for_advertiser_lal_node(context, scripts));
  }
  if (feature::has_enable_insights(features)) TRY(add_compute_insights_node(context, scripts));
  // Must agree with the audiences switch set in add_diagnostics_and_permissions, or the grants and
  // nodes of this group drift apart.
  if (lookalike || feature::has_enable_remarketing(features) || feature::has_enable_rule_based_audiences(features)) {
    add_audience_parameter_nodes(context);
    TRY(add_get_audiences_nodes(context, scripts));
    TRY(add_get_audience_user_list_for_publisher_node(context, scripts));
    TRY(add_create_audience_user_list_node(context, scripts));
    TRY(add_run_create_audience_user_list_node(context, scripts));
    TRY(add_estimate_audience_size_for_advertiser_node(context, scripts));
    TRY(add_estimate_audience_size_for_publisher_node(context, scripts));
    if (download) TRY(add_get_audience_user_list_for_advertiser_node(context, scripts));
  }
  // The node mounts "score_users_for_model_evaluation", which the lookalike block adds. This test
  // includes lookalike audiences, so model evaluation without them adds nothing.
  if (feature::has_model_performance_evaluation_with_lookalike_audiences(features)) {
    TRY(add_retrieve_model_quality_report_node(context, scripts));
  }
  return ok();
}

// Has to run after the computation nodes, since it reads the names they recorded. The grants are
// added in a fixed order: the environment report, the debug grants per node and per table, then
// kRows.
template <typename Compute>
void add_diagnostics_and_permissions(AbMediaBuildContext<Compute>& context, const GraphTraits& traits) {
  const feature::FeatureList& features = context.features;
  const bool lookalike = feature::has_enable_lookalike_audiences(features);
  const Switches switches{
      .debug = feature::has_enable_debug_mode(features),
      .download = feature::has_enable_advertiser_audience_download(features),
      .data_partner = feature::has_enable_data_partner(features),
      .insights = feature::has_enable_insights(features),
      .lookalike = lookalike,
      .audiences = lookalike || feature::has_enable_remarketing(features) ||
                   feature::has_enable_rule_based_audiences(features),
      .model_quality = feature::has_model_performance_evaluation_with_lookalike_audiences(features),
  };

  std::vector<media_common::PermissionGrant> environment;
  append_rows(environment, kEnvironmentRows, switches, traits.grants);
  context.add_permissions(std::move(environment));

  // A copy, so the loops below go over the nodes known at this point whatever is appended to the
  // context meanwhile.
  const std::vector<std::string> python_nodes = context.python_node_names;
  if (switches.debug) {
    // Two elements per node, log then timer report. A debug room with just the five basic nodes
    // gets 10 elements here, followed by 20 node grants (5 times 4) and 16 table grants (4 times
    // 4).
    for (const std::string& node : python_nodes) {
      add_log_node(context, node);
      add_timer_report_node(context, node);
    }
    std::vector<media_common::PermissionGrant> per_node;
    for (const std::string& node : python_nodes) append_per_name(per_node, kPerNodeRows, node);
    context.add_permissions(std::move(per_node));
    std::vector<media_common::PermissionGrant> per_table;
    for (const std::string_view table : kValidatedTables) {
      for (auto& grant : validation_debug_permissions(table)) per_table.push_back(std::move(grant));
    }
    context.add_permissions(std::move(per_table));
  }

  std::vector<media_common::PermissionGrant> grants;
  append_rows(grants, kRows, switches, traits.grants);
  context.add_permissions(std::move(grants));
  // The last element of the graph; the participants' user permission elements follow when the room
  // is closed.
  context.elements.push_back(
      media_common::pv_pki_authentication_method(context.compute.authentication_root_certificate_pem));
}

}  // namespace

// The phases depend on each other: data nodes bring the environment and tables, computation nodes
// use them and record their names, and the last phase reads those names. The first two can fail,
// and their error is returned at once; the last cannot.
template <typename Compute>
Status build_graph(AbMediaBuildContext<Compute>& context, const GraphTraits& traits) {
  TRY(add_data_nodes(context, traits));
  TRY(add_computation_nodes(context, traits.scripts));
  add_diagnostics_and_permissions(context, traits);
  return ok();
}

// The template's body is visible only in this file, so a further payload type needs a line here,
// or its callers fail to link.
template Status build_graph(AbMediaBuildContext<AbMediaComputeV2>&, const GraphTraits&);
template Status build_graph(AbMediaBuildContext<AbMediaComputeV3>&, const GraphTraits&);
template Status build_graph(AbMediaBuildContext<media_common::ComputeMembers>&, const GraphTraits&);

}  // namespace tamric::ab_media::v2
