// The lookalike media compilers of format v3 with compute versions v1 to v3
// (one graph over each version's row): the element list, leaves and their
// windows, static files and the configuration file, every Python node's
// mounts, resources and log flags, the debug copies, the role lists under
// the features, and what differs between the versions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "lookalike_media/compiler/operations.h"
#include "lookalike_media/fixtures.h"
#include "lookalike_media/v3/compute/v1/compile.h"
#include "lookalike_media/v3/compute/v1/graph.h"
#include "lookalike_media/v3/compute/v2/compile.h"
#include "lookalike_media/v3/compute/v3/compile.h"
#include "media_common/node_names.h"
#include "media_common/room_view.h"
#include "proto/codec.h"
#include "support/archive.h"
#include "templates/embedded.h"

namespace tamric::lookalike_media::v3::compute::v1 {
namespace lookalike_media_v3_compute_compile_test {
namespace {

using namespace lookalike_media::test;
using namespace media_common::test;

// "AA==" is a single zero byte: an attestation specification of length 0.
const std::string kDriverSpec = R"({"id":"driver","attestationProtoBase64":"AA==","workerProtocol":1})";
// The worker protocol is 2 here and 1 for the driver, so the protocol version on a node shows
// which of the two specifications it was built from.
const std::string kPythonSpec = R"({"id":"python","attestationProtoBase64":"AA==","workerProtocol":2})";

// These are the exact feature strings. The element tests below show that other letter case, added
// spaces or a longer name do not switch anything on.
const char* const kDebug = "ENABLE_DEBUG_MODE";
const char* const kModelEvaluation = "ENABLE_MODEL_PERFORMANCE_EVALUATION";
const char* const kRateLimiting = "ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET";
const char* const kAuditLog = "ENABLE_AUDIT_LOG_RETRIEVAL";
const char* const kDevelopment = "ENABLE_DEV_COMPUTATIONS";

// Writes the texts as a JSON array. The size test tells the first entry from later ones: with just
// the bracket written no comma is added, so a and b give ["a","b"] and an empty list gives [].
// Nothing is escaped, so the texts must not contain quotes or backslashes.
std::string json_texts(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (const auto& text : texts) out += (out.size() > 1 ? ",\"" : "\"") + text + "\"";
  return out + "]";
}

// A compute vN room (N = 1, 2, 3) with one participant per role, through
// the family's compile.
Result<proto::DataRoom> compile_version(int version, const std::vector<std::string>& features,
                                        const Members& changes = {}) {
  // These defaults supply both enclave specifications and an observer, so a test names just the
  // members it cares about.
  Members all = {{"driverEnclaveSpecification", kDriverSpec},
                 {"pythonEnclaveSpecification", kPythonSpec},
                 {"observerEmails", R"(["obs@x"])"}};
  // The changes are appended after the defaults, so a member can occur twice in the list. Tests
  // that pass observerEmails or an enclave specification again rely on the later entry winning.
  all.insert(all.end(), changes.begin(), changes.end());
  const std::string tag = "v" + std::to_string(version);
  auto room = LookalikeMediaDcr::from_json(v3_room(versioned(tag, compute_payload(all)), json_texts(features)));
  // A parse error is turned into the same result type as a compile error, so callers read one
  // message whichever step failed.
  if (!room.has_value()) return fail(room.error().display());
  return compiler::compile_dcr(*room);
}

// For rooms that are expected to compile. A failure is recorded and an empty room returned, so a
// test about failures has to call compile_version and look at the result itself.
proto::DataRoom compiled(int version, const std::vector<std::string>& features = {}, const Members& changes = {}) {
  auto room = compile_version(version, features, changes);
  if (!room.has_value()) ADD_FAILURE() << room.error().message;
  return room.has_value() ? *room : proto::DataRoom{};
}

// The order is part of the expectation: the observer comes before the agency, after the nodes of
// the graph.
const std::vector<std::string> kParticipants = {"permission_advertiser_adv@x", "permission_publisher_pub@x",
                                                "permission_observer_obs@x", "permission_agency_agency@x"};

// The graph without flags, in room order.
const std::vector<std::string> kNodes = {
    "attestation_specification-driver",
    "attestation_specification-python",
    "audiences",
    "__validation_script",
    "__validation_check",
    "audiences_validation_config",
    "audiences_validation",
    "audiences_validation_report",
    "audiences_validation_check",
    "matching",
    "segments",
    "demographics",
    "embeddings",
    "activated_audiences.json",
    "ingest_demographics_script",
    "ingest_demographics",
    "ingest_segments_script",
    "ingest_segments",
    "ingest_embeddings_script",
    "ingest_embeddings",
    "ingest_audiences_script",
    "ingest_audiences",
    "ingest_matching_script",
    "ingest_matching",
    "ingest_audiences_report",
    "pv_media_dcr",
    "lm_dcr_config.json",
    "compute_relevant_users_script.py",
    "compute_relevant_users",
    "overlap_basic_script.py",
    "overlap_basic",
    "consentless_overlap_insights_script.py",
    "consentless_overlap_insights",
    "prepare_training_data_script.py",
    "prepare_training_data",
    "score_users_script.py",
    "score_users",
    "create_activated_audiences_script.py",
    "create_activated_audiences",
    "get_lookalike_audience_script.py",
    "requested_audience.json",
    "get_lookalike_audience",
    "modelled_audience_insights_script.py",
    "modelled_audience_insights",
    "modelled_audience_insights_view_script.py",
    "modelled_audience_insights_view",
    "view_activated_audiences_script.py",
    "view_activated_audiences",
    "view_published_activated_audiences_script.py",
    "view_published_activated_audiences",
    "compute_audience_sizes_script.py",
    "compute_audience_sizes",
    "authentication_method"};

// The order counts twice, for the debug copies in the room and for the grants at the head of each
// role. It is not the order in which the nodes themselves stand in the graph.
const std::vector<std::string> kDebugNames = {
    "compute_relevant_users", "prepare_training_data",        "score_users",
    "ingest_matching",        "ingest_audiences",             "ingest_demographics",
    "ingest_embeddings",      "ingest_segments",              "overlap_basic",
    "compute_audience_sizes", "consentless_overlap_insights", "modelled_audience_insights",
    "create_activated_audiences"};

// kNodes with the model quality report and the debug copies of `names`
// before "authentication_method".
std::vector<std::string> nodes_with(bool model_quality, const std::vector<std::string>& names) {
  // The last name is left off here and put back at the end, because the optional nodes belong
  // between the graph and the authentication method.
  std::vector<std::string> nodes(kNodes.begin(), kNodes.end() - 1);
  if (model_quality) nodes.insert(nodes.end(), {"retrieve_model_quality_report_script.py", "retrieve_model_quality_report"});
  // The log and the timer report of one computation stand next to each other. The 13 usual names
  // thus add 26 nodes.
  for (const auto& name : names) nodes.insert(nodes.end(), {name + "_log", name + "_timer_report"});
  nodes.push_back("authentication_method");
  return nodes;
}

// Each name yields four rows, execute before retrieve and the log before the timer report. The 13
// usual names give 52 rows, which is what the role counts further down build on.
std::vector<std::string> debug_grants(const std::vector<std::string>& names) {
  std::vector<std::string> grants;
  for (const auto& name : names) {
    grants.insert(grants.end(), {"execute " + name + "_log", "retrieve " + name + "_log",
                                 "execute " + name + "_timer_report", "retrieve " + name + "_timer_report"});
  }
  return grants;
}

TEST(LookalikeMediaV3ComputeV1Compile, ElementsInRoomOrderThenParticipants) {
  // Guards the list itself, so that an entry lost from it is noticed before the comparisons that
  // use it.
  ASSERT_EQ(kNodes.size(), 53u);
  // With both features on, the model quality report gets debug copies too, and they come after
  // those of the other 13 names.
  std::vector<std::string> with_model_quality = kDebugNames;
  with_model_quality.push_back("retrieve_model_quality_report");
  struct Row {
    std::vector<std::string> features;
    std::vector<std::string> nodes;
  };
  // The row that names the debug feature twice expects the same nodes as the row that names it
  // once, so a repeated feature must not repeat the copies.
  const std::vector<Row> rows = {
      {{}, kNodes},
      // Flags that change no element.
      {{"ENABLE_TIMER_REPORT", "GENERATE_INSIGHTS_COMPUTATION", "NOISY_OUTPUTS", kAuditLog, kDevelopment,
        kRateLimiting},
       kNodes},
      // Only whole entries count.
      {{"enable_debug_mode", "ENABLE_DEBUG_MODE ", " ENABLE_DEBUG_MODE", "ENABLE_DEBUG", "ENABLE_DEBUG_MODE_X"}, kNodes},
      {{kModelEvaluation}, nodes_with(true, {})},
      {{kDebug}, nodes_with(false, kDebugNames)},
      {{kDebug, kDebug}, nodes_with(false, kDebugNames)},
      {{kModelEvaluation, kDebug}, nodes_with(true, with_model_quality)},
  };
  // The last row is the largest: 53 base nodes, 2 for the model quality report, and a log and a
  // timer report for each of 14 names, which makes 83.
  ASSERT_EQ(rows.back().nodes.size(), 53u + 2 + 28);
  for (int version : {1, 2, 3}) {
    for (const Row& row : rows) {
      // Comparing the whole list checks order, duplicates and extra elements at once. The
      // participants follow the authentication method.
      EXPECT_EQ(ids_of(compiled(version, row.features)), concat({row.nodes, kParticipants}))
          << "v" << version << " " << json_texts(row.features);
    }
  }

  const auto room = compiled(1);
  EXPECT_EQ((std::vector<std::string>{room.id, room.name, room.description}),
            (std::vector<std::string>{"room-1", "Room", "Room"}));
  // The policy is optional twice over, so both levels are tested before the value is read.
  ASSERT_TRUE(room.governance_protocol && room.governance_protocol->policy);
  EXPECT_TRUE(std::holds_alternative<proto::AffectedDataOwnersApprovePolicy>(*room.governance_protocol->policy));
  const auto& method = std::get<proto::AuthenticationMethod>(*find(room, "authentication_method")->element);
  ASSERT_TRUE(method.pv_pki.has_value());
  EXPECT_EQ(method.pv_pki->root_certificate_pem, "pem");
  // The method has room for other kinds of authentication. The two named here must stay unset, so
  // that the root certificate is the one kind among the three in use.
  EXPECT_FALSE(method.personal_pki || method.dcr_secret);
}

TEST(LookalikeMediaV3ComputeV1Compile, LeavesAndTheirWindows) {
  // The flag says whether the leaf is required. The two optional tables and the activation file
  // may stay empty, which makes them the ones marked false.
  const std::vector<std::pair<std::string, bool>> leaves = {{"audiences", true},     {"matching", true},
                                                            {"segments", true},      {"demographics", false},
                                                            {"embeddings", false},   {"activated_audiences.json", false}};
  // A missing window means that no leaf is limited. The activation file has its own flag because
  // the versions treat it differently.
  struct Row {
    int version;
    std::vector<std::string> features;
    Members changes;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> window;
    bool activation_limited;
  };
  using Window = std::pair<std::uint32_t, std::uint32_t>;
  // The usual window of 604800 seconds is seven days, with 10 executions in it. Neither number is
  // set by the first limited row, so they come from the default payload; the last row overrides
  // the count alone and keeps the seconds.
  const std::vector<Row> rows = {
      {1, {}, {}, std::nullopt, false},
      {1, {kRateLimiting}, {}, Window{604800, 10}, true},
      // Not checked: a window of 0 goes in as it is.
      {1, {kRateLimiting}, {{"rateLimitPublishDataWindowSeconds", "0"}, {"rateLimitPublishDataNumPerWindow", "0"}},
       Window{0, 0}, true},
      {1, {"enable_rate_limiting_on_publish_dataset"}, {}, std::nullopt, false},
      // From compute v2 on the activation leaf is never limited.
      {2, {kRateLimiting}, {}, Window{604800, 10}, false},
      {3, {kRateLimiting}, {{"rateLimitPublishDataNumPerWindow", "3"}}, Window{604800, 3}, false},
  };
  for (const Row& row : rows) {
    const auto room = compiled(row.version, row.features, row.changes);
    const std::string label = "v" + std::to_string(row.version) + " " + json_texts(row.features);
    for (const auto& [leaf, required] : leaves) {
      const auto& node = node_of(room, leaf);
      ASSERT_TRUE(node.node && std::holds_alternative<proto::ComputeNodeLeaf>(*node.node)) << leaf;
      EXPECT_EQ(std::get<proto::ComputeNodeLeaf>(*node.node).is_required, required) << leaf;
      // For compute v1 with the feature on, the window applies to all six leaves. For v2 and v3
      // the activation flag is false, so the same expression limits five and leaves the activation
      // file out.
      const bool limited = row.window && (leaf != "activated_audiences.json" || row.activation_limited);
      ASSERT_EQ(node.rate_limiting.has_value(), limited) << label << " " << leaf;
      // Without a window the config must not be read, since the optional is empty. The check above
      // has already confirmed that it should be.
      if (!limited) continue;
      // std::get also checks the kind of limit, as it throws when the method is not a window.
      const auto& window = std::get<proto::WindowRateLimitingConfig>(*node.rate_limiting->method);
      EXPECT_EQ(std::make_pair(window.time_window_seconds, window.num_max_executions), *row.window) << label;
    }
    // Never the parameter or a computation.
    for (const auto& element : elements_of(room)) {
      // Attestation specifications and participants are elements without a compute node, so they
      // are skipped before the variant is read.
      if (!element.element || !std::holds_alternative<proto::ComputeNode>(*element.element)) continue;
      const auto& node = std::get<proto::ComputeNode>(*element.element);
      // Leaves were checked above with their expected windows. What remains here must carry no
      // limit even when the feature is on.
      if (node.node && std::holds_alternative<proto::ComputeNodeLeaf>(*node.node)) continue;
      EXPECT_FALSE(node.rate_limiting.has_value()) << label << " " << element.id;
    }
  }
  const auto plain = compiled(1);
  const auto& parameter = node_of(plain, "requested_audience.json");
  // The requested audience is its own kind of node, a parameter and not a leaf, which is why it is
  // missing from the leaf table.
  ASSERT_TRUE(parameter.node && std::holds_alternative<proto::ComputeNodeParameter>(*parameter.node));
  EXPECT_TRUE(std::get<proto::ComputeNodeParameter>(*parameter.node).is_required);
}

TEST(LookalikeMediaV3ComputeV1Compile, StaticFilesScriptsAndConfiguration) {
  struct ConfigRow {
    Members changes;
    std::string text;
  };
  // The file is compared as exact text, so member order and spacing count. A payload without model
  // evaluation must write null and not drop the member.
  for (const ConfigRow& row : std::vector<ConfigRow>{
           {{}, R"({"modelEvaluation":null,"enableDebugMode":false})"},
           {{{"modelEvaluation", R"({"preScopeMerge":["ROC_CURVE","JACCARD"],"postScopeMerge":["DISTANCE_TO_EMBEDDING"]})"},
             {"enableDebugMode", "true"}},
            R"({"modelEvaluation":{"preScopeMerge":["ROC_CURVE","JACCARD"],"postScopeMerge":["DISTANCE_TO_EMBEDDING"]},)"
            R"("enableDebugMode":true})"},
       }) {
    for (int version : {1, 2, 3}) {
      EXPECT_EQ(content_of(compiled(version, {}, row.changes), "lm_dcr_config.json"), row.text) << version;
    }
  }

  // The folder of compute v1 serves v2 as well, and v3 too except for the scripts it replaces.
  const std::string folder = "lookalike_media/v3/compute/v1/";
  // Kept apart from the other scripts because the node names differ: these end in _script, while
  // the computations' end in _script.py.
  const std::vector<std::string> ingests = {"ingest_demographics", "ingest_segments", "ingest_embeddings",
                                            "ingest_audiences", "ingest_matching"};
  const std::vector<std::string> scripts = {
      "compute_relevant_users",          "overlap_basic",       "consentless_overlap_insights",
      "prepare_training_data",           "score_users",         "create_activated_audiences",
      "get_lookalike_audience",          "modelled_audience_insights", "modelled_audience_insights_view",
      "view_activated_audiences",        "view_published_activated_audiences", "compute_audience_sizes",
      "retrieve_model_quality_report"};
  // The loop below uses this set for the choice of folder, and the text comparison after it for
  // the contents, so both follow from one list.
  const std::set<std::string> replaced = {"consentless_overlap_insights", "modelled_audience_insights"};
  for (int version : {1, 2, 3}) {
    // Model evaluation is switched on because the list of scripts includes that of the model
    // quality report, which is missing from the room otherwise.
    const auto room = compiled(version, {kModelEvaluation});
    const std::string label = "v" + std::to_string(version);
    // Versions 1 and 2 share one archive and version 3 has its own.
    EXPECT_EQ(content_of(room, "pv_media_dcr"),
              support::archive(version == 3 ? "lookalike_media_v3_compute_v3" : "lookalike_media_v3_compute_v1"))
        << label;
    for (const auto& ingest : ingests) {
      EXPECT_EQ(content_of(room, ingest + "_script"), templates::get(folder + ingest + ".py")) << label << ingest;
    }
    for (const auto& script : scripts) {
      // Both conditions are needed for the v3 folder. Under version 3,
      // consentless_overlap_insights comes from it, while overlap_basic still comes from the v1
      // folder; under version 2 both come from v1.
      const std::string path =
          (version == 3 && replaced.contains(script) ? "lookalike_media/v3/compute/v3/" : folder) + script + ".py";
      EXPECT_EQ(content_of(room, script + "_script.py"), templates::get(path)) << label << " " << script;
    }
  }
  // Compute v3 counts with noise instead of rounding.
  for (const auto& script : replaced) {
    // Templates are read directly here, without a room, because the loop above has already tied
    // the node contents to these files.
    const auto v1_text = templates::get(folder + script + ".py");
    const auto v3_text = templates::get("lookalike_media/v3/compute/v3/" + script + ".py");
    EXPECT_NE(v1_text.find("round_counts_to=ROUND_COUNTS_TO,"), std::string::npos) << script;
    EXPECT_EQ(v1_text.find("add_noise"), std::string::npos) << script;
    EXPECT_EQ(v3_text.find("ROUND_COUNTS_TO"), std::string::npos) << script;
    // Indentation and line breaks are part of the search, so add_noise must be the last argument
    // of that call, straight after store_results_as_csv.
    EXPECT_NE(v3_text.find("            store_results_as_csv=False,\n            add_noise=True,\n        )"),
              std::string::npos)
        << script;
  }
  // Static files run in the driver enclave, with no dependencies, as Raw.
  const auto room = compiled(1);
  // A sample of each kind: the archive, the configuration, an ingest script and two computation
  // scripts.
  for (const char* id : {"pv_media_dcr", "lm_dcr_config.json", "ingest_segments_script", "score_users_script.py",
                         "get_lookalike_audience_script.py"}) {
    const auto& branch = branch_of(room, id);
    EXPECT_TRUE(branch.dependencies.empty()) << id;
    EXPECT_EQ(branch.output_format, proto::ComputeNodeFormat::Raw) << id;
    EXPECT_EQ(branch.attestation_specification_id, "attestation_specification-driver") << id;
    // The 1 is the worker protocol of the driver specification above, so it confirms the enclave
    // in a second way.
    EXPECT_EQ(branch.protocol->version, 1u) << id;
  }
}

TEST(LookalikeMediaV3ComputeV1Compile, PythonNodesMountsResourcesAndLogs) {
  // Mounts are written as the name under the input folder, an arrow, and the node it comes from.
  // Thus ingest.py<-ingest_segments_script is the file that the command runs as /input/ingest.py.
  const std::string archive = "pv_media_dcr.tar.gz<-pv_media_dcr";
  const std::string config = "lm_dcr_config.json<-lm_dcr_config.json";
  const std::string activated = "activated_audiences.json<-activated_audiences.json";
  // For the usual case where a node's output is mounted under the node's own name.
  auto own = [](const std::string& name) { return name + "<-" + name; };
  // The memory flag stands for two settings that must be present or absent together, the minimum
  // container memory and the chunk cache ratio.
  struct Row {
    std::string node;
    std::string script_path;
    std::vector<std::string> mounts;
    bool memory;
  };
  // The mounts are compared in order. Most rows mount a node under its own name, but
  // ingest_audiences reads the output of audiences_validation under the name audiences, so its
  // script sees the validated table and not the raw leaf.
  const std::vector<Row> rows = {
      {"ingest_demographics", "/input/ingest.py",
       {"ingest.py<-ingest_demographics_script", own("demographics"), archive, config}, true},
      {"ingest_segments", "/input/ingest.py", {"ingest.py<-ingest_segments_script", own("segments"), archive, config},
       true},
      {"ingest_embeddings", "/input/ingest.py",
       {"ingest.py<-ingest_embeddings_script", own("embeddings"), archive, config}, true},
      {"ingest_audiences", "/input/ingest.py",
       {"ingest.py<-ingest_audiences_script", "audiences<-audiences_validation", archive, config}, true},
      {"ingest_matching", "/input/ingest.py",
       {"ingest.py<-ingest_matching_script", own("ingest_audiences"), own("matching"), archive, config}, true},
      {"compute_relevant_users", "/input/run.py",
       {"run.py<-compute_relevant_users_script.py", own("ingest_embeddings"), own("ingest_segments"), archive, config},
       true},
      {"overlap_basic", "/input/run.py",
       {"run.py<-overlap_basic_script.py", own("ingest_matching"), own("ingest_audiences"),
        own("compute_relevant_users"), archive, config},
       true},
      {"consentless_overlap_insights", "/input/run.py",
       {"run.py<-consentless_overlap_insights_script.py", own("compute_relevant_users"), own("ingest_audiences"),
        own("ingest_matching"), own("ingest_demographics"), own("ingest_segments"), archive, config},
       true},
      {"prepare_training_data", "/input/run.py",
       {"run.py<-prepare_training_data_script.py", own("ingest_demographics"), own("ingest_segments"),
        own("ingest_embeddings"), own("compute_relevant_users"), own("ingest_matching"), own("overlap_basic"), archive,
        config},
       true},
      {"score_users", "/input/run.py", {"run.py<-score_users_script.py", own("prepare_training_data"), archive, config},
       false},
      {"create_activated_audiences", "/input/run.py",
       {"run.py<-create_activated_audiences_script.py", activated, own("score_users"), archive, config}, false},
      {"get_lookalike_audience", "/input/run.py",
       {"run.py<-get_lookalike_audience_script.py", activated, own("requested_audience.json"),
        own("create_activated_audiences"), archive, config},
       false},
      {"modelled_audience_insights", "/input/run.py",
       {"run.py<-modelled_audience_insights_script.py", own("create_activated_audiences"), own("ingest_segments"),
        own("ingest_demographics"), own("compute_relevant_users"), archive, config},
       true},
      // The views need no package.
      {"modelled_audience_insights_view", "/input/run.py",
       {"run.py<-modelled_audience_insights_view_script.py", own("modelled_audience_insights"), activated, config},
       false},
      {"view_activated_audiences", "/input/run.py",
       {"run.py<-view_activated_audiences_script.py", activated, config}, false},
      {"view_published_activated_audiences", "/input/view.py",
       {"view.py<-view_published_activated_audiences_script.py", activated, config}, false},
      {"compute_audience_sizes", "/input/run.py",
       {"run.py<-compute_audience_sizes_script.py", own("score_users"), archive, config}, false},
      {"retrieve_model_quality_report", "/input/run.py",
       {"run.py<-retrieve_model_quality_report_script.py", own("score_users"), archive, config}, false},
  };
  // Mounts, commands and memory must be the same with and without the debug feature; the log flags
  // are the one expectation in the loop that follows it.
  for (const bool debug : {false, true}) {
    std::vector<std::string> features = {kModelEvaluation};
    if (debug) features.push_back(kDebug);
    const auto room = compiled(1, features);
    for (const auto& row : rows) {
      EXPECT_EQ(mounts_of(room, row.node), row.mounts) << row.node;
      const auto task = task_of(room, row.node);
      // The script path differs by node, and its file name has to match the first mount, or Python
      // would find no file to run.
      EXPECT_EQ(task.command, (std::vector<std::string>{"python3", row.script_path})) << row.node;
      EXPECT_EQ(task.output_path, "/output");
      // For these nodes both log flags follow the debug feature, on failure and on success alike.
      EXPECT_EQ(task.include_logs_on_error, debug) << row.node;
      EXPECT_EQ(task.include_logs_on_success, debug) << row.node;
      EXPECT_EQ(task.minimum_container_memory_size.has_value(), row.memory) << row.node;
      EXPECT_EQ(task.extra_chunk_cache_size_to_available_memory_ratio.has_value(), row.memory) << row.node;
      if (row.memory) {
        // The minimum is 2 to the power of 31 bytes, or 2 GiB. The values are read just for rows
        // that expect them, since the optionals are empty otherwise.
        EXPECT_EQ(*task.minimum_container_memory_size, 2147483648u);
        EXPECT_EQ(*task.extra_chunk_cache_size_to_available_memory_ratio, 1.0F);
      }
      const auto& branch = branch_of(room, row.node);
      EXPECT_EQ(branch.output_format, proto::ComputeNodeFormat::Zip);
      EXPECT_EQ(branch.attestation_specification_id, "attestation_specification-python");
      // Here the 2 is the worker protocol of the Python specification, in contrast to the static
      // files, which carry the driver's 1.
      EXPECT_EQ(branch.protocol->version, 2u);
    }
    // The check is the last dependency although the mounts above do not list it: ingest depends on
    // the check having passed through the graph, but its script reads nothing from it. A plain
    // table such as segments depends on its mounts alone.
    EXPECT_EQ(branch_of(room, "ingest_audiences").dependencies,
              (std::vector<std::string>{"ingest_audiences_script", "audiences_validation", "pv_media_dcr",
                                        "lm_dcr_config.json", "audiences_validation_check"}));
    EXPECT_EQ(branch_of(room, "ingest_segments").dependencies,
              (std::vector<std::string>{"ingest_segments_script", "segments", "pv_media_dcr", "lm_dcr_config.json"}));
  }

  // The copies keep their logs whatever the features say, and a missing
  // log or timer report is no failure of theirs.
  struct CopyRow {
    std::string node;
    std::string upstream;
    std::vector<std::string> command;
  };
  const auto room = compiled(2, {kDebug});
  // The two shell commands end in a fallback that always succeeds, so the copy passes when the
  // file is absent. The copy of report.json has no such fallback, so it fails when
  // ingest_audiences left no report.
  for (const CopyRow& row : std::vector<CopyRow>{
           {"ingest_audiences_report", "ingest_audiences", {"cp", "/input/upstream/report.json", "/output/report.json"}},
           {"score_users_log", "score_users",
            {"sh", "-c", "cp /input/upstream/container.log /output/ 2> /dev/null || :"}},
           {"score_users_timer_report", "score_users",
            {"sh", "-c", "cp /input/upstream/timer_report.csv /output/ 2> /dev/null || :"}},
       }) {
    for (const auto& copy_room : {room, compiled(2)}) {
      // The second room has no debug feature and so lacks the log and the timer report. The ingest
      // report is in both, which shows that its log flags stay on without the feature.
      if (!has(copy_room, row.node)) continue;
      const auto task = task_of(copy_room, row.node);
      EXPECT_EQ(task.command, row.command) << row.node;
      EXPECT_EQ(mounts_of(copy_room, row.node), (std::vector<std::string>{"upstream<-" + row.upstream})) << row.node;
      EXPECT_TRUE(task.include_logs_on_error && task.include_logs_on_success) << row.node;
      EXPECT_FALSE(task.minimum_container_memory_size || task.extra_chunk_cache_size_to_available_memory_ratio);
      const auto& branch = branch_of(copy_room, row.node);
      // The computation copied from is the sole dependency, as the command needs no script,
      // archive or configuration.
      EXPECT_EQ(branch.dependencies, (std::vector<std::string>{row.upstream})) << row.node;
      EXPECT_EQ(branch.output_format, proto::ComputeNodeFormat::Zip);
      EXPECT_EQ(branch.attestation_specification_id, "attestation_specification-python");
    }
  }
}

// The base rows of each role without flags.
const std::vector<std::string> kAdvertiser = {"retrieve data room",
                                              "retrieve published datasets",
                                              "update status",
                                              "execute consentless_overlap_insights",
                                              "retrieve consentless_overlap_insights",
                                              "execute compute_audience_sizes",
                                              "retrieve compute_audience_sizes",
                                              "execute modelled_audience_insights",
                                              "retrieve modelled_audience_insights",
                                              "execute view_activated_audiences",
                                              "retrieve view_activated_audiences",
                                              "leaf activated_audiences.json",
                                              "leaf audiences",
                                              "execute audiences_validation_report",
                                              "retrieve audiences_validation_report",
                                              "execute ingest_audiences_report",
                                              "retrieve ingest_audiences_report"};
// The publisher may execute compute_audience_sizes but has no row to retrieve it. It also gets the
// view of the modelled insights where the advertiser gets the insights themselves, and it alone
// holds the leaves for matching, segments, demographics and embeddings.
const std::vector<std::string> kPublisher = {"retrieve data room",
                                             "retrieve published datasets",
                                             "update status",
                                             "execute consentless_overlap_insights",
                                             "retrieve consentless_overlap_insights",
                                             "execute compute_audience_sizes",
                                             "execute modelled_audience_insights_view",
                                             "retrieve modelled_audience_insights_view",
                                             "execute get_lookalike_audience",
                                             "retrieve get_lookalike_audience",
                                             "execute view_published_activated_audiences",
                                             "retrieve view_published_activated_audiences",
                                             "leaf matching",
                                             "leaf segments",
                                             "leaf demographics",
                                             "leaf embeddings"};
// The observer has no leaf row and no status update. Like the publisher, it may execute
// compute_audience_sizes without a row for the result.
const std::vector<std::string> kObserver = {"retrieve data room", "retrieve published datasets",
                                            "execute consentless_overlap_insights",
                                            "retrieve consentless_overlap_insights", "execute compute_audience_sizes"};
// These are the advertiser's rows without the audiences leaf and without the two rows for its
// validation report, so 17 less 3 makes 14. The agency can still fill the activation file.
const std::vector<std::string> kAgency = {"retrieve data room",
                                          "retrieve published datasets",
                                          "update status",
                                          "execute consentless_overlap_insights",
                                          "retrieve consentless_overlap_insights",
                                          "execute compute_audience_sizes",
                                          "retrieve compute_audience_sizes",
                                          "execute modelled_audience_insights",
                                          "retrieve modelled_audience_insights",
                                          "execute view_activated_audiences",
                                          "retrieve view_activated_audiences",
                                          "leaf activated_audiences.json",
                                          "execute ingest_audiences_report",
                                          "retrieve ingest_audiences_report"};

TEST(LookalikeMediaV3ComputeV1Compile, RolePermissionsUnderTheFeatures) {
  // The lists above spell this node name out, so the check ties them to the function that builds
  // it.
  ASSERT_EQ(media_common::validation_report_node_id("audiences"), "audiences_validation_report");
  const std::vector<std::string> model_quality = {"execute retrieve_model_quality_report",
                                                  "retrieve retrieve_model_quality_report"};
  // The report's debug rows come last, in line with the order of its copies in the room.
  std::vector<std::string> all_debug = kDebugNames;
  all_debug.push_back("retrieve_model_quality_report");
  struct Row {
    std::vector<std::string> features;
    std::vector<std::string> debug;       // every role first
    std::vector<std::string> everyone;    // every role after the base rows
    std::vector<std::string> publisher;   // the publisher last
    std::vector<std::size_t> counts;      // advertiser, publisher, observer, agency
  };
  // The counts are written out as numbers so that an error shared by the lists shows up. With
  // debug and model evaluation the advertiser has 14 times 4 debug rows, 17 base rows and 2 for
  // the report, which makes 75. The row that repeats the development feature still expects a
  // single grant.
  const std::vector<Row> rows = {
      {{}, {}, {}, {}, {17, 16, 5, 14}},
      {{kDebug}, debug_grants(kDebugNames), {}, {}, {69, 68, 57, 66}},
      {{kModelEvaluation}, {}, model_quality, {}, {19, 18, 7, 16}},
      {{kDebug, kModelEvaluation}, debug_grants(all_debug), model_quality, {}, {75, 74, 63, 72}},
      {{kAuditLog}, {}, {"audit log"}, {}, {18, 17, 6, 15}},
      {{kDevelopment}, {}, {}, {"development"}, {17, 17, 5, 14}},
      {{kDevelopment, kAuditLog, kModelEvaluation, kDevelopment},
       {},
       concat({model_quality, {"audit log"}}),
       {"development"},
       {20, 20, 8, 17}},
      {{"enable_audit_log_retrieval", "ENABLE_DEV_COMPUTATIONS "}, {}, {}, {}, {17, 16, 5, 14}},
  };
  for (int version : {1, 2, 3}) {
    for (const Row& row : rows) {
      const auto room = compiled(version, row.features);
      const std::string label = "v" + std::to_string(version) + " " + json_texts(row.features);
      const auto advertiser = permissions_of(room, "permission_advertiser_adv@x");
      const auto publisher = permissions_of(room, "permission_publisher_pub@x");
      const auto observer = permissions_of(room, "permission_observer_obs@x");
      const auto agency = permissions_of(room, "permission_agency_agency@x");
      // Debug rows stand before the base rows and the feature rows after them. The order is
      // compared exactly, so a grant moved within the list fails as well.
      EXPECT_EQ(advertiser, concat({row.debug, kAdvertiser, row.everyone})) << label;
      // The development grant goes to the publisher alone, after the rows that the features give
      // to everyone.
      EXPECT_EQ(publisher, concat({row.debug, kPublisher, row.everyone, row.publisher})) << label;
      EXPECT_EQ(observer, concat({row.debug, kObserver, row.everyone})) << label;
      EXPECT_EQ(agency, concat({row.debug, kAgency, row.everyone})) << label;
      EXPECT_EQ((std::vector<std::size_t>{advertiser.size(), publisher.size(), observer.size(), agency.size()}),
                row.counts)
          << label;
    }
  }
}

TEST(LookalikeMediaV3ComputeV1Compile, WhatTheVersionsAndTheDebugSwitchChange) {
  // Compute v2 and v3 differ in the archive and the two insights scripts.
  const std::set<std::string> differing = {"pv_media_dcr", "consentless_overlap_insights_script.py",
                                           "modelled_audience_insights_script.py"};
  // The comparison runs once without features and once with five of them, so the optional nodes
  // are covered too.
  for (const auto& features : std::vector<std::vector<std::string>>{
           {}, {kDebug, kModelEvaluation, kRateLimiting, kAuditLog, kDevelopment}}) {
    const auto v2 = compiled(2, features);
    const auto v3 = compiled(3, features);
    // The loop below pairs the elements by position, which is valid just when both rooms hold the
    // same ids in the same order.
    ASSERT_EQ(ids_of(v2), ids_of(v3));
    std::set<std::string> changed;
    for (std::size_t i = 0; i < elements_of(v2).size(); ++i) {
      // Comparing the encoded bytes covers the whole element, including fields that this test does
      // not name.
      if (proto::encode_length_delimited(elements_of(v2)[i]) != proto::encode_length_delimited(elements_of(v3)[i])) {
        changed.insert(elements_of(v2)[i].id);
      }
    }
    EXPECT_EQ(changed, differing) << json_texts(features);
    // Compute v1 is v2 but for the window on the activation leaf.
    if (features.empty()) {
      // With no features there is no window on any leaf, so the rooms of v1 and v2 must match byte
      // for byte.
      EXPECT_EQ(proto::encode_length_delimited(compiled(1)), proto::encode_length_delimited(v2));
    }
  }

  // The payload's debug switch reaches only the configuration file; the
  // feature alone adds the debug nodes and sets the log flags.
  const auto off = compiled(1);
  // The feature list stays empty here, so the payload's switch is the one difference between the
  // two rooms.
  const auto on = compiled(1, {}, {{"enableDebugMode", "true"}});
  ASSERT_EQ(ids_of(off), ids_of(on));
  for (std::size_t i = 0; i < elements_of(off).size(); ++i) {
    const bool same =
        proto::encode_length_delimited(elements_of(off)[i]) == proto::encode_length_delimited(elements_of(on)[i]);
    // This checks both directions: the configuration file must change, and each other element must
    // stay the same.
    EXPECT_EQ(same, elements_of(off)[i].id != "lm_dcr_config.json") << elements_of(off)[i].id;
  }
  EXPECT_FALSE(task_of(on, "score_users").include_logs_on_error);
}

TEST(LookalikeMediaV3ComputeV1Compile, AudiencesValidationAndFailures) {
  // The audiences table keeps repeated pairs; hashed ids are digests.
  const auto plain = content_of(compiled(1), "audiences_validation_config");
  // Hashing is set in compute v2 and the plain room is v1. The version has no part in the
  // difference, as v1 and v2 give the same room without features.
  const auto hashed =
      content_of(compiled(2, {}, {{"hashMatchingIdWith", R"("SHA256_HEX")"}}), "audiences_validation_config");
  EXPECT_NE(plain.find(R"("formatType":"EMAIL")"), std::string::npos) << plain;
  EXPECT_NE(hashed.find(R"("formatType":"HASH_SHA256_HEX")"), std::string::npos) << hashed;
  // The quoted name must be gone altogether, so that no column is still checked as an address once
  // the ids are hashed.
  EXPECT_EQ(hashed.find(R"("EMAIL")"), std::string::npos) << hashed;
  for (const auto& config : {plain, hashed}) EXPECT_NE(config.find(R"("table":{})"), std::string::npos) << config;

  // Builds a specification whose base64 text can be spoiled, while the rest of the record stays
  // valid and parsing still succeeds.
  auto spec = [](const std::string& id, const std::string& base64) {
    return R"({"id":")" + id + R"(","attestationProtoBase64":")" + base64 + R"(","workerProtocol":1})";
  };
  struct Row {
    Members changes;
    std::string message;  // a prefix when it ends in ": "
  };
  // The first two rows break a specification and the advertiser list together to show which
  // failure is reported. The first fails as base64: the exclamation mark is byte 33 at offset 0.
  // The second gets past base64 and fails as a message. In the later rows, Pub@x does not match
  // pub@x, so letter case counts, and obs@x collides with the default observer.
  for (const Row& row : std::vector<Row>{
           // The graph's failure wins over the participant lists'.
           {{{"driverEnclaveSpecification", spec("d", "!AAA")}, {"advertiserEmails", "[]"}},
            "Failed to decode attestation specification: Invalid byte 33, offset 0."},
           {{{"pythonEnclaveSpecification", spec("p", "AQ==")}, {"advertiserEmails", "[]"}},
            "failed to decode Protobuf message: "},
           {{{"advertiserEmails", "[]"}},
            "User adv@x is set as the main advertiser, however is not listed in the advertiser list []"},
           {{{"publisherEmails", R"(["Pub@x"])"}},
            R"(User pub@x is set as the main publisher, however is not listed in the publisher list ["Pub@x"])"},
           {{{"agencyEmails", R"(["obs@x"])"}}, "User obs@x cannot have multiple roles"},
       }) {
    for (int version : {1, 2, 3}) {
      // Calls compile_version and not compiled, because the latter would record the expected
      // failure as a test failure.
      auto room = compile_version(version, {}, row.changes);
      ASSERT_FALSE(room.has_value()) << row.message;
      // The text after the colon comes from the decoder and is left open, while the other messages
      // are compared in full.
      if (row.message.ends_with(": ")) {
        EXPECT_TRUE(room.error().message.starts_with(row.message)) << room.error().message;
      } else {
        EXPECT_EQ(room.error().message, row.message) << version;
      }
    }
  }
  // A repeated address gives two elements of one id; empty roles give none.
  const auto ids = ids_of(compiled(3, {}, {{"advertiserEmails", R"(["adv@x","adv@x"])"}, {"observerEmails", "[]"}}));
  // Taking five from the end covers the authentication method and the four participants that are
  // left: the advertiser twice, the publisher and the agency, with no observer between them.
  EXPECT_EQ(std::vector<std::string>(ids.end() - 5, ids.end()),
            (std::vector<std::string>{"authentication_method", "permission_advertiser_adv@x",
                                      "permission_advertiser_adv@x", "permission_publisher_pub@x",
                                      "permission_agency_agency@x"}));
}

TEST(LookalikeMediaV3ComputeV1Builders, IngestNodesAndDebugRows) {
  // Calls the builders directly, without a payload or a parsed room. The protocol numbers 7 and 8
  // differ from each other so that the checks below can tell the script's node, which gets 7, from
  // the Python node, which gets 8.
  lookalike_media::v0::DataRoomBuilder room{"attestation_specification-d", "attestation_specification-p", {}, {}, {},
                                            7, 8};
  const ComputeMembers compute;
  const std::vector<std::string> features;
  // The context is built on the local room, and the elements that the two calls add are read back
  // from that room.
  NodeBuildContext context{room, compute, features, traits()};
  // The last argument goes with a validated table. The node then depends on x_validation and
  // x_validation_check, as the expected dependencies below show, and not on x itself.
  ASSERT_TRUE(add_ingest_node(context, "ingest_x", "script text", "x", true).has_value());
  ASSERT_TRUE(add_log_node(context, "score_users").has_value());
  std::vector<std::string> ids;
  for (const auto& element : room.elements) ids.push_back(element.id);
  // One ingest call adds the script before the node that uses it. The log call adds just the log
  // and no timer report.
  ASSERT_EQ(ids, (std::vector<std::string>{"ingest_x_script", "ingest_x", "score_users_log"}));
  EXPECT_EQ(branch_in(room.elements[0]).protocol->version, 7u);
  const auto& node = branch_in(room.elements[1]);
  EXPECT_EQ(node.protocol->version, 8u);
  EXPECT_EQ(node.dependencies, (std::vector<std::string>{"ingest_x_script", "x_validation", "pv_media_dcr",
                                                         "lm_dcr_config.json", "x_validation_check"}));
  EXPECT_EQ(branch_in(room.elements[2]).dependencies, (std::vector<std::string>{"score_users"}));

  const auto rows = log_node_permissions("score_users");
  ASSERT_EQ(rows.size(), 4u);
  std::vector<std::string> described;
  for (const auto& row : rows) {
    described.push_back(describe(row.permission));
    // The four marks stand for the roles, so a debug row is granted to each of them. That is why
    // the debug rows open every role list in the test above.
    EXPECT_TRUE(row.marks.advertisers && row.marks.publishers && row.marks.observers && row.marks.agencies);
  }
  // Compares with the helper that the role test uses, so both agree on the order of the four rows.
  EXPECT_EQ(described, debug_grants({"score_users"}));
  EXPECT_EQ(debug_node_names({kModelEvaluation}).back(), "retrieve_model_quality_report");
  // An empty feature list still returns the 13 names: the function looks at model evaluation but
  // not at the debug feature, so its caller must decide whether debug copies are wanted at all.
  EXPECT_EQ(debug_node_names({}), kDebugNames);
}

}  // namespace
}  // namespace lookalike_media_v3_compute_compile_test
}  // namespace tamric::lookalike_media::v3::compute::v1
