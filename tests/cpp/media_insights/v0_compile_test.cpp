// The v0 media insights compiler: the element list of the room, the nodes'
// worker configurations and mounts, the permission lists of the four roles
// under each feature flag, the configuration file, and the failures of the
// enclave specifications and the participant lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "json/json.h"
#include "media_insights/data_room/operations.h"
#include "media_common/room_view.h"
#include "media_insights/fixtures.h"
#include "media_insights/v0/builder.h"
#include "media_insights/v0/compile.h"
#include "media_insights/v0/graph.h"
#include "media_insights/v0/package.h"
#include "media_insights/v2/compile.h"
#include "media_insights/v3/compile.h"
#include "media_insights/v4/compile.h"
#include "media_insights/v5/compile.h"
#include "media_common/model_quality_participant.h"
#include "proto/codec.h"
#include "support/archive.h"
#include "templates/embedded.h"

namespace tamric::media_insights::v0 {
namespace media_insights_v0_compile_test {
namespace {

using namespace test;
using namespace media_common::test;

// "AA==" is a single zero byte: an attestation specification of length 0.
const std::string kDriverSpec = R"({"id":"driver","attestationProtoBase64":"AA==","workerProtocol":1})";
// Carries the same attestation bytes as the driver's but worker protocol 2 instead of 1, so a test
// can tell from a node's protocol version which of the two specifications it was built with.
const std::string kPythonSpec = R"({"id":"python","attestationProtoBase64":"AA==","workerProtocol":2})";

// The flags the v0 tests switch on together. ENABLE_DATA_PARTNER is not among them, so rooms built
// from this list need no data partner emails in their payload.
const std::vector<std::string> kAllFlags = {"ENABLE_LOOKALIKE",  "ENABLE_RETARGETING",
                                            "ENABLE_INSIGHTS",   "ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET",
                                            "ENABLE_DEBUG_MODE", "ENABLE_MODEL_PERFORMANCE_EVALUATION"};

// Builds a typed v0 compute from JSON text, so each test also goes through the parser. A parse
// error marks the test as failed and yields a default compute, which lets the calling expression
// finish.
MediaInsightsComputeV0 payload(const Members& changes = {}) {
  Members all = {{"pythonEnclaveSpecification", kPythonSpec},
                 {"driverEnclaveSpecification", kDriverSpec},
                 {"observerEmails", R"(["obs@x"])"}};
  // The changes go after the defaults, and the specification tests below depend on that: they pass
  // a second driverEnclaveSpecification and expect its bad base64, not the default above, to reach
  // the compiler.
  all.insert(all.end(), changes.begin(), changes.end());
  auto compute = json::from_str<MediaInsightsComputeV0>(compute_payload(all));
  // ADD_FAILURE rather than ASSERT, because the fatal gtest macros return without a value and so
  // cannot be used in a function that returns one.
  if (!compute.has_value()) ADD_FAILURE() << compute.error().display();
  return compute.has_value() ? *compute : MediaInsightsComputeV0{};
}

// Keeps the Result, for tests that look at the error. Tests that expect a room call compiled()
// instead, which unwraps it.
Result<proto::DataRoom> compile_room(const std::vector<std::string>& features, const Members& changes = {}) {
  return compile(payload(changes), features, compatibility::ConsumerRequirements{});
}

// Unwraps compile_room(). On an error it records a non-fatal failure with the compiler's message
// and returns an empty room, so the checks that follow may fail as well; the first message is the
// one to read.
proto::DataRoom compiled(const std::vector<std::string>& features, const Members& changes = {}) {
  auto room = compile_room(features, changes);
  if (!room.has_value()) ADD_FAILURE() << room.error().message;
  return room.has_value() ? *room : proto::DataRoom{};
}

// The elements that stand between the audiences leaf and the matching leaf in v0 and v3 rooms. The
// v4 and v5 test spells its list out instead, because audiences_validation_log comes in before the
// report there.
const std::vector<std::string> kValidationIds = {"__validation_script",         "__validation_check",
                                                 "audiences_validation_config", "audiences_validation",
                                                 "audiences_validation_report", "audiences_validation_check"};

// Pins the room that no flag has touched. The other v0 tests measure flags against it, so a change
// to the base graph shows up here first and then in the counts derived from it.
TEST(MediaInsightsV0Compile, EmptyFeaturesGiveTheBaseGraph) {
  const auto room = compiled({});
  // Compares the full sequence, so a reordering fails as much as a missing element. ids_of covers
  // the user permissions as well: 34 nodes up to the authentication method, then one permission
  // for each of the four participants, 38 in all.
  EXPECT_EQ(ids_of(room),
            concat({{"lm_dcr_config.json", "pv_media_dcr", "attestation_specification-driver",
                     "attestation_specification-python", "audiences"},
                    kValidationIds,
                    {"matching", "segments", "demographics", "embeddings", "activated_audiences.json",
                     "ingest_demographics_script", "ingest_demographics", "ingest_segments_script", "ingest_segments",
                     "ingest_embeddings_script", "ingest_embeddings", "ingest_audiences_script", "ingest_audiences",
                     "ingest_matching_script", "ingest_matching", "ingest_audiences_report",
                     "compute_relevant_users_script.py", "compute_relevant_users", "overlap_basic_script.py",
                     "overlap_basic", "compute_overlap_statistics_script.py", "compute_overlap_statistics",
                     "authentication_method", "permission_advertiser_adv@x", "permission_publisher_pub@x",
                     "permission_observer_obs@x", "permission_agency_agency@x"}}));

  // Order counts here too. Without flags the advertiser may publish one dataset, audiences, and
  // may run and read both the validation report and the ingest report.
  EXPECT_EQ(permissions_of(room, "permission_advertiser_adv@x"),
            (std::vector<std::string>{"retrieve data room", "retrieve published datasets", "update status",
                                      "execute compute_overlap_statistics", "retrieve compute_overlap_statistics",
                                      "leaf audiences", "execute audiences_validation_report",
                                      "retrieve audiences_validation_report", "execute ingest_audiences_report",
                                      "retrieve ingest_audiences_report", "audit log"}));
  // The publisher holds the other four dataset leaves and, alone among the four roles of this
  // room, the development permission. Neither of the two audience reports is granted.
  EXPECT_EQ(permissions_of(room, "permission_publisher_pub@x"),
            (std::vector<std::string>{"retrieve data room", "retrieve published datasets", "update status",
                                      "execute compute_overlap_statistics", "retrieve compute_overlap_statistics",
                                      "leaf matching", "leaf segments", "leaf demographics", "leaf embeddings",
                                      "audit log", "development"}));
  // Observers get no "update status" and no leaf, so they can read the overlap statistics but
  // publish nothing.
  EXPECT_EQ(permissions_of(room, "permission_observer_obs@x"),
            (std::vector<std::string>{"retrieve data room", "retrieve published datasets",
                                      "execute compute_overlap_statistics", "retrieve compute_overlap_statistics",
                                      "audit log"}));
  // The agency sees the ingest report but not the validation report, and has no leaf to publish to
  // until a flag adds the activated audiences.
  EXPECT_EQ(permissions_of(room, "permission_agency_agency@x"),
            (std::vector<std::string>{"retrieve data room", "retrieve published datasets", "update status",
                                      "execute compute_overlap_statistics", "retrieve compute_overlap_statistics",
                                      "execute ingest_audiences_report", "retrieve ingest_audiences_report",
                                      "audit log"}));

  EXPECT_EQ(room.id, "room-1");
  EXPECT_EQ(room.name, "Room");
  EXPECT_EQ(room.description, "Room");
  // Both optionals are checked fatally first, since the next line dereferences them.
  ASSERT_TRUE(room.governance_protocol && room.governance_protocol->policy);
  EXPECT_TRUE(std::holds_alternative<proto::AffectedDataOwnersApprovePolicy>(*room.governance_protocol->policy));
  const auto& method = std::get<proto::AuthenticationMethod>(*find(room, "authentication_method")->element);
  ASSERT_TRUE(method.pv_pki.has_value());
  EXPECT_EQ(method.pv_pki->root_certificate_pem, "pem");
  // Of the authentication method's three options just the PKI with the payload's root certificate
  // is set; a second one filled in by mistake would pass the checks above but fail here.
  EXPECT_FALSE(method.personal_pki || method.dcr_secret);
}

// Checks three things for the fully flagged room: where the debug copies stand, the order of the
// nodes the flags add, and the permission lists with the debug grants at their head.
TEST(MediaInsightsV0Compile, AllFlagsAddEveryNodeAndItsDebugCopies) {
  const auto room = compiled(kAllFlags);
  const std::vector<std::string> python_nodes = {
      "ingest_demographics",          "ingest_segments",
      "ingest_embeddings",            "ingest_audiences",
      "ingest_matching",              "compute_relevant_users",
      "overlap_basic",                "compute_overlap_statistics",
      "prepare_training_data",        "score_users",
      "persist_lookalike_audience_users", "compute_insights",
      "get_audiences_for_advertiser", "get_audiences_for_publisher",
      "compute_available_audiences", "get_audience_user_list",
      "retrieve_model_quality_report"};
  // The numbers further down rest on this count: 17 nodes with two copies each give 34 debug
  // nodes, and with two permissions for each copy 68 debug grants.
  ASSERT_EQ(python_nodes.size(), 17u);

  std::vector<std::string> debug_nodes;
  std::vector<std::string> debug_grants;
  // Builds both expectations in the compiler's order. For ingest_segments the nodes are
  // ingest_segments_log and ingest_segments_timer_report, and the grants are execute and retrieve
  // of the log, then execute and retrieve of the timer report.
  for (const auto& node : python_nodes) {
    debug_nodes.push_back(node + "_log");
    debug_nodes.push_back(node + "_timer_report");
    for (const char* suffix : {"_log", "_timer_report"}) {
      debug_grants.push_back("execute " + node + suffix);
      debug_grants.push_back("retrieve " + node + suffix);
    }
  }
  auto ids = node_ids_of(room);
  // 34 debug copies plus the authentication method. The check is fatal because ids.end() - 35
  // would point before the start of a shorter list.
  ASSERT_GE(ids.size(), 35u);
  // The debug copies stand right before the authentication method.
  EXPECT_EQ(std::vector<std::string>(ids.end() - 35, ids.end() - 1), debug_nodes);
  EXPECT_EQ(ids.back(), "authentication_method");
  EXPECT_EQ(debug_grants.size(), 68u);

  // What the flags append after the base graph: nine Python nodes, each directly after its script,
  // and the requested_audience.json parameter between the script and the node that mounts it, 19
  // ids in all.
  const std::vector<std::string> after_block = {"prepare_training_data_script.py",
                                                "prepare_training_data",
                                                "score_users_script.py",
                                                "score_users",
                                                "persist_lookalike_audience_users_script.py",
                                                "persist_lookalike_audience_users",
                                                "compute_insights_script.py",
                                                "compute_insights",
                                                "get_audiences_for_advertiser_script.py",
                                                "get_audiences_for_advertiser",
                                                "get_audiences_for_publisher_script.py",
                                                "get_audiences_for_publisher",
                                                "compute_available_audiences_script.py",
                                                "compute_available_audiences",
                                                "get_audience_user_list_script.py",
                                                "requested_audience.json",
                                                "get_audience_user_list",
                                                "retrieve_model_quality_report_script.py",
                                                "retrieve_model_quality_report"};
  // Searches from the script's id rather than a fixed index, so a change to the base graph does
  // not shift this check.
  auto first = std::find(ids.begin(), ids.end(), "prepare_training_data_script.py");
  ASSERT_NE(first, ids.end());
  EXPECT_EQ(std::vector<std::string>(first, first + after_block.size()), after_block);

  const std::vector<std::string> tail = {"execute compute_insights", "retrieve compute_insights"};
  for (const auto& id : {"permission_advertiser_adv@x", "permission_publisher_pub@x", "permission_observer_obs@x",
                         "permission_agency_agency@x"}) {
    // Checks the frame common to the four roles: the 68 debug grants come first and the model
    // quality report's execute and retrieve come last. The lists between the two are compared role
    // by role below.
    auto granted = permissions_of(room, id);
    ASSERT_GT(granted.size(), 68u) << id;
    EXPECT_EQ(std::vector<std::string>(granted.begin(), granted.begin() + 68), debug_grants) << id;
    EXPECT_EQ(granted.back(), "retrieve retrieve_model_quality_report") << id;
    EXPECT_EQ(*(granted.end() - 2), "execute retrieve_model_quality_report") << id;
  }
  // The observer may execute compute_available_audiences but gets no retrieve for it, so the
  // available audiences can be computed on the observer's request without being readable. The
  // insights and the quality report carry both permissions.
  EXPECT_EQ(permissions_of(room, "permission_observer_obs@x"),
            concat({debug_grants,
                    {"retrieve data room", "retrieve published datasets", "execute compute_overlap_statistics",
                     "retrieve compute_overlap_statistics", "audit log", "execute compute_insights",
                     "retrieve compute_insights", "execute compute_available_audiences",
                     "execute retrieve_model_quality_report", "retrieve retrieve_model_quality_report"}}));
  // The base list keeps its order and the flags' grants are appended to it. As for the observer,
  // compute_available_audiences comes with execute alone; the publisher is the one of these three
  // roles that may run and read get_audience_user_list.
  EXPECT_EQ(permissions_of(room, "permission_publisher_pub@x"),
            concat({debug_grants,
                    {"retrieve data room", "retrieve published datasets", "update status",
                     "execute compute_overlap_statistics", "retrieve compute_overlap_statistics", "leaf matching",
                     "leaf segments", "leaf demographics", "leaf embeddings", "audit log", "development",
                     "execute compute_insights", "retrieve compute_insights", "execute get_audiences_for_publisher",
                     "retrieve get_audiences_for_publisher", "execute compute_available_audiences",
                     "execute get_audience_user_list", "retrieve get_audience_user_list",
                     "execute retrieve_model_quality_report", "retrieve retrieve_model_quality_report"}}));
  // The agency gains the activated_audiences.json leaf, so it can publish the activation, and
  // unlike the observer and the publisher it may also retrieve compute_available_audiences.
  EXPECT_EQ(permissions_of(room, "permission_agency_agency@x"),
            concat({debug_grants,
                    {"retrieve data room", "retrieve published datasets", "update status",
                     "execute compute_overlap_statistics", "retrieve compute_overlap_statistics",
                     "execute ingest_audiences_report", "retrieve ingest_audiences_report", "audit log",
                     "execute compute_insights", "retrieve compute_insights", "leaf activated_audiences.json",
                     "execute compute_available_audiences", "retrieve compute_available_audiences",
                     "execute get_audiences_for_advertiser", "retrieve get_audiences_for_advertiser",
                     "execute retrieve_model_quality_report", "retrieve retrieve_model_quality_report"}}));
}

// Follows one Python node, ingest_audiences, to its two debug copies and checks that they differ
// in nothing but the file they copy.
TEST(MediaInsightsV0Compile, DebugCopiesReadTheirPythonNode) {
  const auto room = compiled({"ENABLE_DEBUG_MODE"});
  for (const auto& [suffix, copy] : std::map<std::string, std::string>{
           {"_log", "cp /input/upstream/container.log /output/ 2> /dev/null || :"},
           {"_timer_report", "cp /input/upstream/timer_report.csv /output/ 2> /dev/null || :"}}) {
    const std::string id = "ingest_audiences" + suffix;
    const auto task = task_of(room, id);
    // The copy runs through a shell for the redirection and the "|| :". If the upstream node left
    // no such file, cp's message is dropped and the exit status is still 0, so the debug node
    // succeeds with an empty output instead of failing.
    EXPECT_EQ(task.command, (std::vector<std::string>{"sh", "-c", copy}));
    EXPECT_EQ(mounts_of(room, id), std::vector<std::string>{"upstream<-ingest_audiences"});
    EXPECT_EQ(task.output_path, "/output");
    EXPECT_TRUE(task.include_logs_on_error && task.include_logs_on_success);
    // The copies ask for no memory, no chunk cache and no network, whatever the node they copy
    // from asks for.
    EXPECT_FALSE(task.minimum_container_memory_size || task.extra_chunk_cache_size_to_available_memory_ratio ||
                 task.network_access);
    // The copied node is the one dependency, so a debug copy pulls in no script, package or
    // configuration file of its own.
    EXPECT_EQ(branch_of(room, id).dependencies, std::vector<std::string>{"ingest_audiences"});
    EXPECT_EQ(branch_of(room, id).attestation_specification_id, "attestation_specification-python");
  }
  // The report node is itself a copy and is not recorded among the Python nodes, so it gets no
  // debug copies.
  EXPECT_FALSE(has(room, "ingest_audiences_report_log"));
  // Copies are made for nodes the room holds. ENABLE_INSIGHTS is off here, so compute_insights is
  // missing and so is its log. By count, 38 base elements less 4 user permissions plus 2 copies of
  // 8 Python nodes make 50.
  EXPECT_FALSE(has(room, "compute_insights_log"));
  // The view and the report copy are not Python nodes of this room.
  EXPECT_EQ(node_ids_of(room).size(), compiled({}).initial_configuration->elements.size() - 4 + 2 * 8);
}

// The debug flag does more than add nodes: it also turns on the logs of the Python nodes
// themselves, on error and on success alike. Lookalike is on in both rooms so that score_users
// exists in each.
TEST(MediaInsightsV0Compile, PythonNodesFollowTheDebugFlag) {
  for (const bool debug : {false, true}) {
    const auto room = compiled(debug ? std::vector<std::string>{"ENABLE_DEBUG_MODE", "ENABLE_LOOKALIKE"}
                                     : std::vector<std::string>{"ENABLE_LOOKALIKE"});
    for (const char* id : {"ingest_segments", "ingest_matching", "overlap_basic", "score_users"}) {
      const auto task = task_of(room, id);
      EXPECT_EQ(task.include_logs_on_error, debug) << id;
      EXPECT_EQ(task.include_logs_on_success, debug) << id;
    }
    // The report copy is the exception: its logs are on in both runs of the loop, with or without
    // the debug flag.
    const auto report = task_of(room, "ingest_audiences_report");
    EXPECT_TRUE(report.include_logs_on_error && report.include_logs_on_success);
    EXPECT_EQ(report.command,
              (std::vector<std::string>{"cp", "/input/upstream/report.json", "/output/report.json"}));
    EXPECT_EQ(mounts_of(room, "ingest_audiences_report"), std::vector<std::string>{"upstream<-ingest_audiences"});
    EXPECT_FALSE(report.minimum_container_memory_size || report.extra_chunk_cache_size_to_available_memory_ratio);
  }
}

// Checks how the nodes are wired: which dependencies are mounted and under what name, which
// command runs the script, and which worker each element uses.
TEST(MediaInsightsV0Compile, IngestAndScriptNodes) {
  const auto room = compiled(kAllFlags);
  const auto audiences = branch_of(room, "ingest_audiences");
  // audiences_validation_check is a dependency but is absent from the mounts below. Ingestion
  // therefore depends on the check without seeing its output, and dropping the dependency would
  // not show in the mount list.
  EXPECT_EQ(audiences.dependencies,
            (std::vector<std::string>{"ingest_audiences_script", "audiences_validation", "pv_media_dcr",
                                      "lm_dcr_config.json", "audiences_validation_check"}));
  EXPECT_EQ(mounts_of(room, "ingest_audiences"),
            (std::vector<std::string>{"ingest.py<-ingest_audiences_script", "audiences<-audiences_validation",
                                      "pv_media_dcr.tar.gz<-pv_media_dcr", "lm_dcr_config.json<-lm_dcr_config.json"}));
  // The segments leaf is read directly, with no validation step between, so there are four
  // dependencies here and no check. Each of them is a file the node uses.
  EXPECT_EQ(branch_of(room, "ingest_segments").dependencies,
            (std::vector<std::string>{"ingest_segments_script", "segments", "pv_media_dcr", "lm_dcr_config.json"}));
  // Matching reads the ingested audiences next to its own dataset, which makes it depend on
  // ingest_audiences. Its node stands after that one in the element list.
  EXPECT_EQ(mounts_of(room, "ingest_matching"),
            (std::vector<std::string>{"ingest.py<-ingest_matching_script", "ingest_audiences<-ingest_audiences",
                                      "matching<-matching", "pv_media_dcr.tar.gz<-pv_media_dcr",
                                      "lm_dcr_config.json<-lm_dcr_config.json"}));

  // One Python node with its script. The script's id ends in "_script" for ingest nodes and
  // "_script.py" for the others, mounted_as is its name under /input, and resources tells whether
  // the node carries the memory and chunk cache settings.
  struct Case {
    std::string node;
    std::string script_node;
    std::string template_file;
    std::string mounted_as;
    bool resources;
  };
  for (const Case& c : std::vector<Case>{
           {"ingest_demographics", "ingest_demographics_script", "ingest_demographics.py", "ingest.py", true},
           {"ingest_matching", "ingest_matching_script", "ingest_matching.py", "ingest.py", true},
           {"overlap_basic", "overlap_basic_script.py", "overlap_basic.py", "run.py", true},
           {"prepare_training_data", "prepare_training_data_script.py", "prepare_training_data.py", "run.py", true},
           {"score_users", "score_users_script.py", "score_users.py", "run.py", false},
           {"get_audiences_for_publisher", "get_audiences_for_publisher_script.py",
            "get_audiences_for_publisher.py", "view.py", false},
           {"retrieve_model_quality_report", "retrieve_model_quality_report_script.py",
            "retrieve_model_quality_report.py", "run.py", false},
       }) {
    const auto task = task_of(room, c.node);
    // The command names the file by its mount path, so the two must agree: with the script mounted
    // as view.py, running /input/run.py would find nothing. The next checks tie that path to the
    // script node, which has to be the first mount.
    EXPECT_EQ(task.command, (std::vector<std::string>{"python3", "/input/" + c.mounted_as})) << c.node;
    ASSERT_FALSE(task.mount_points.empty()) << c.node;
    EXPECT_EQ(task.mount_points.front().path, c.mounted_as) << c.node;
    EXPECT_EQ(task.mount_points.front().dependency, c.script_node) << c.node;
    EXPECT_EQ(task.output_path, "/output") << c.node;
    // Both settings are there or both are missing. Among these cases the two ingest nodes,
    // overlap_basic and prepare_training_data have them, while score_users, the audience view and
    // the quality report do not.
    EXPECT_EQ(task.minimum_container_memory_size.has_value(), c.resources) << c.node;
    EXPECT_EQ(task.extra_chunk_cache_size_to_available_memory_ratio.has_value(), c.resources) << c.node;
    if (c.resources) {
      // The value is 2 to the power 31, one more than a signed 32-bit integer can hold, hence the
      // unsigned literal.
      EXPECT_EQ(*task.minimum_container_memory_size, 2147483648u) << c.node;
      EXPECT_EQ(*task.extra_chunk_cache_size_to_available_memory_ratio, 1.0F) << c.node;
    }
    EXPECT_FALSE(task.network_access.has_value()) << c.node;
    const auto& branch = branch_of(room, c.node);
    // Python nodes hand on a zip archive, while the script elements checked further down give raw
    // bytes.
    EXPECT_EQ(branch.output_format, proto::ComputeNodeFormat::Zip);
    EXPECT_EQ(branch.attestation_specification_id, "attestation_specification-python");
    ASSERT_TRUE(branch.protocol.has_value());
    // The 2 here and the 1 for the script below are the workerProtocol values of kPythonSpec and
    // kDriverSpec. Swapping the two specifications in the compiler would turn both checks red.
    EXPECT_EQ(branch.protocol->version, 2u);

    // The template reaches the room unchanged: nothing is substituted in the script text, and what
    // varies between rooms travels in the configuration file.
    EXPECT_EQ(content_of(room, c.script_node), templates::get("media_insights/v0/" + c.template_file));
    const auto& script = branch_of(room, c.script_node);
    EXPECT_TRUE(script.dependencies.empty());
    EXPECT_EQ(script.output_format, proto::ComputeNodeFormat::Raw);
    EXPECT_EQ(script.attestation_specification_id, "attestation_specification-driver");
    ASSERT_TRUE(script.protocol.has_value());
    EXPECT_EQ(script.protocol->version, 1u);
  }
  EXPECT_EQ(content_of(room, "pv_media_dcr"), support::archive("media_insights_v0"));
  // Node 8 mounts a node appended after it and, like node 9, not the package.
  EXPECT_EQ(mounts_of(room, "get_audiences_for_advertiser"),
            (std::vector<std::string>{"run.py<-get_audiences_for_advertiser_script.py",
                                      "activated_audiences.json<-activated_audiences.json",
                                      "compute_available_audiences<-compute_available_audiences",
                                      "lm_dcr_config.json<-lm_dcr_config.json"}));
  // The publisher's view takes the activated audiences directly and, unlike the advertiser's, does
  // not depend on compute_available_audiences.
  EXPECT_EQ(mounts_of(room, "get_audiences_for_publisher"),
            (std::vector<std::string>{"view.py<-get_audiences_for_publisher_script.py",
                                      "activated_audiences.json<-activated_audiences.json",
                                      "lm_dcr_config.json<-lm_dcr_config.json"}));
}

// Either flag alone is enough to bring in the audience nodes; which flags are set decides what
// those nodes mount. The cases cover each flag by itself and both together.
TEST(MediaInsightsV0Compile, AudienceNodesFollowLookalikeAndRetargeting) {
  const std::string kPackage = "pv_media_dcr.tar.gz<-pv_media_dcr";
  const std::string kConfig = "lm_dcr_config.json<-lm_dcr_config.json";
  const std::string kUserListHead = "run.py<-get_audience_user_list_script.py";
  // The expected mounts of compute_available_audiences and of get_audience_user_list, in order,
  // for one set of flags.
  struct Case {
    std::vector<std::string> features;
    std::vector<std::string> available_mounts;
    std::vector<std::string> user_list_mounts;
  };
  // The conditional mounts stand in opposite orders. The available audiences list overlap_basic,
  // then score_users, both before the package; the user list puts
  // persist_lookalike_audience_users, then overlap_basic, after the configuration file. Only the
  // third case, with both flags, shows this.
  for (const Case& c : std::vector<Case>{
           {{"ENABLE_RETARGETING"},
            {"run.py<-compute_available_audiences_script.py", "overlap_basic<-overlap_basic", kPackage, kConfig},
            {kUserListHead, "activated_audiences.json<-activated_audiences.json",
             "requested_audience.json<-requested_audience.json", kPackage, kConfig, "overlap_basic<-overlap_basic"}},
           {{"ENABLE_LOOKALIKE"},
            {"run.py<-compute_available_audiences_script.py", "score_users<-score_users", kPackage, kConfig},
            {kUserListHead, "activated_audiences.json<-activated_audiences.json",
             "requested_audience.json<-requested_audience.json", kPackage, kConfig,
             "persist_lookalike_audience_users<-persist_lookalike_audience_users"}},
           {{"ENABLE_RETARGETING", "ENABLE_LOOKALIKE"},
            {"run.py<-compute_available_audiences_script.py", "overlap_basic<-overlap_basic",
             "score_users<-score_users", kPackage, kConfig},
            {kUserListHead, "activated_audiences.json<-activated_audiences.json",
             "requested_audience.json<-requested_audience.json", kPackage, kConfig,
             "persist_lookalike_audience_users<-persist_lookalike_audience_users", "overlap_basic<-overlap_basic"}},
       }) {
    const auto room = compiled(c.features);
    const std::string label = c.features.front() + (c.features.size() > 1 ? " and more" : "");
    EXPECT_EQ(mounts_of(room, "compute_available_audiences"), c.available_mounts) << label;
    EXPECT_EQ(mounts_of(room, "get_audience_user_list"), c.user_list_mounts) << label;
    // Works for these three cases because the one with two flags contains lookalike. Its first
    // flag is the retargeting one, so looking at the front alone would give the wrong answer; a
    // new case with two other flags would need a different test.
    const bool lookalike = c.features.size() > 1 || c.features.front() == "ENABLE_LOOKALIKE";
    EXPECT_EQ(has(room, "score_users"), lookalike) << label;
    EXPECT_EQ(has(room, "persist_lookalike_audience_users"), lookalike) << label;
    EXPECT_FALSE(has(room, "compute_insights")) << label;

    const auto ids = ids_of(room);
    // The parameter has to sit right between the script and the node that mounts it. Stepping back
    // by one is possible because the list starts with lm_dcr_config.json.
    const auto at = std::find(ids.begin(), ids.end(), "requested_audience.json");
    ASSERT_NE(at, ids.end());
    EXPECT_EQ(*(at - 1), "get_audience_user_list_script.py");
    EXPECT_EQ(*(at + 1), "get_audience_user_list");
    const auto& parameter = node_of(room, "requested_audience.json");
    ASSERT_TRUE(parameter.node && std::holds_alternative<proto::ComputeNodeParameter>(*parameter.node));
    // The user list cannot run without a requested audience: the parameter is required. It carries
    // no rate limit.
    EXPECT_TRUE(std::get<proto::ComputeNodeParameter>(*parameter.node).is_required);
    EXPECT_FALSE(parameter.rate_limiting.has_value());
  }
  // Insights add their own node but none of the audience nodes, not even the parameter.
  const auto none = compiled({"ENABLE_INSIGHTS"});
  for (const char* id : {"requested_audience.json", "compute_available_audiences", "get_audiences_for_advertiser"}) {
    EXPECT_FALSE(has(none, id)) << id;
  }
}

// The evaluation flag has no effect unless lookalike is on, since the report mounts score_users, a
// lookalike node. Debug mode is set on both sides so that a stray report node would also betray
// itself by its log and timer copies and their grants.
TEST(MediaInsightsV0Compile, ModelQualityReportNeedsLookalike) {
  const auto without = compiled({"ENABLE_MODEL_PERFORMANCE_EVALUATION", "ENABLE_DEBUG_MODE"});
  EXPECT_EQ(ids_of(without), ids_of(compiled({"ENABLE_DEBUG_MODE"})));
  EXPECT_EQ(permissions_of(without, "permission_publisher_pub@x"),
            permissions_of(compiled({"ENABLE_DEBUG_MODE"}), "permission_publisher_pub@x"));
  const auto with = compiled({"ENABLE_MODEL_PERFORMANCE_EVALUATION", "ENABLE_LOOKALIKE"});
  // With both flags the node appears and reads the scores, the package and the configuration file.
  EXPECT_EQ(mounts_of(with, "retrieve_model_quality_report"),
            (std::vector<std::string>{"run.py<-retrieve_model_quality_report_script.py", "score_users<-score_users",
                                      "pv_media_dcr.tar.gz<-pv_media_dcr", "lm_dcr_config.json<-lm_dcr_config.json"}));
}

// The limits come from the payload and the flag decides whether they are applied. Lookalike is on
// so that the room also has the requested_audience.json parameter, which is checked to stay
// unlimited.
TEST(MediaInsightsV0Compile, RateLimitsOnTheFiveDatasetLeaves) {
  const Members limits = {{"rateLimitPublishDataWindowSeconds", "604800"}, {"rateLimitPublishDataNumPerWindow", "10"}};
  const auto limited = compiled({"ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET", "ENABLE_LOOKALIKE"}, limits);
  // The same numbers in the payload but no rate limiting flag: every dataset leaf in the loop must
  // come out without a limit.
  const auto open = compiled({"ENABLE_LOOKALIKE"}, limits);
  // Two of the five datasets are required, audiences and matching. A room can run without
  // segments, demographics and embeddings, as far as their leaves are concerned.
  for (const auto& [leaf, required] : std::vector<std::pair<std::string, bool>>{
           {"audiences", true},
           {"matching", true},
           {"segments", false},
           {"demographics", false},
           {"embeddings", false}}) {
    const auto& node = node_of(limited, leaf);
    ASSERT_TRUE(node.node && std::holds_alternative<proto::ComputeNodeLeaf>(*node.node)) << leaf;
    EXPECT_EQ(std::get<proto::ComputeNodeLeaf>(*node.node).is_required, required) << leaf;
    ASSERT_TRUE(node.rate_limiting && node.rate_limiting->method) << leaf;
    // The window is 7 times 86400 seconds, which is 604800, with 10 executions in it. Both pass
    // from the payload to the leaf without conversion.
    const auto& window = std::get<proto::WindowRateLimitingConfig>(*node.rate_limiting->method);
    EXPECT_EQ(window.time_window_seconds, 604800u) << leaf;
    EXPECT_EQ(window.num_max_executions, 10u) << leaf;
    EXPECT_FALSE(node_of(open, leaf).rate_limiting.has_value()) << leaf;
  }
  // The two parameters take no limit even with the flag on; it is meant for the published datasets
  // alone.
  EXPECT_FALSE(node_of(limited, "activated_audiences.json").rate_limiting.has_value());
  EXPECT_FALSE(node_of(limited, "requested_audience.json").rate_limiting.has_value());
  // Other limits are carried as given.
  const auto custom = compiled({"ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET"},
                               {{"rateLimitPublishDataWindowSeconds", "0"},
                                {"rateLimitPublishDataNumPerWindow", "4294967295"}});
  // Zero is not read as "no limit given", and 4294967295, the largest unsigned 32-bit value,
  // arrives without wrapping or clamping.
  const auto& window = std::get<proto::WindowRateLimitingConfig>(*node_of(custom, "matching").rate_limiting->method);
  EXPECT_EQ(window.time_window_seconds, 0u);
  EXPECT_EQ(window.num_max_executions, 4294967295u);
}

// When the ids are hashed before upload, the validation has to look for digests. The two
// configurations share the EMAIL format and differ in the hashing alone.
TEST(MediaInsightsV0Compile, HashedMatchingIdsAreValidatedAsDigests) {
  const auto plain = content_of(compiled({}, {{"matchingIdFormat", R"("EMAIL")"}}), "audiences_validation_config");
  const auto hashed = content_of(compiled({}, {{"matchingIdFormat", R"("EMAIL")"}, {"hashMatchingIdWith",
                                                                                   R"("SHA256_HEX")"}}),
                                 "audiences_validation_config");
  EXPECT_NE(plain.find(R"("formatType":"EMAIL")"), std::string::npos) << plain;
  // Searching for the quoted word anywhere in the text makes sure the hashed room's configuration
  // does not mention the plain format in another place either.
  EXPECT_EQ(hashed.find(R"("EMAIL")"), std::string::npos) << hashed;
  EXPECT_NE(hashed.find(R"("formatType":"HASH_SHA256_HEX")"), std::string::npos) << hashed;
}

// Compares the file as text, so the order of the keys, the explicit null and the absence of spaces
// are all part of what is fixed.
TEST(MediaInsightsV0Compile, ConfigurationFile) {
  struct Case {
    Members changes;
    std::vector<std::string> features;
    std::string text;
  };
  const std::string none = R"({"modelEvaluation":null,)";
  // The third case mixes flags that have no key of their own (model evaluation and rate limiting),
  // a flag in lower case, which does not count, and a repeated one, which counts once. Lookalike
  // therefore stays false and insights are true.
  for (const Case& c : std::vector<Case>{
           {{}, {"ENABLE_LOOKALIKE", "ENABLE_DEBUG_MODE"},
            none + R"("enableDebugMode":true,"enableRetargeting":false,)"
                   R"("enableInsights":false,"enableLookalike":true})"},
           {{{"modelEvaluation", R"({"preScopeMerge":["ROC_CURVE"],"postScopeMerge":[]})"}},
            {},
            R"({"modelEvaluation":{"preScopeMerge":["ROC_CURVE"],"postScopeMerge":[]},"enableDebugMode":false,)"
            R"("enableRetargeting":false,"enableInsights":false,"enableLookalike":false})"},
           {{},
            {"ENABLE_MODEL_PERFORMANCE_EVALUATION", "ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET", "enable_lookalike",
             "ENABLE_RETARGETING", "ENABLE_INSIGHTS", "ENABLE_INSIGHTS"},
            none + R"("enableDebugMode":false,"enableRetargeting":true,)"
                   R"("enableInsights":true,"enableLookalike":false})"},
       }) {
    EXPECT_EQ(content_of(compiled(c.features, c.changes), "lm_dcr_config.json"), c.text);
  }
}

// Two rooms with the same flags but another id and another model evaluation must share their
// scripts and package byte for byte. Whatever depends on the room has to go through the
// configuration file.
TEST(MediaInsightsV0Compile, ScriptsAndArchiveAreTheSameInEveryRoom) {
  const auto a = compiled(kAllFlags);
  const auto b = compiled(kAllFlags, {{"id", R"("other")"},
                                      {"modelEvaluation", R"({"preScopeMerge":[],"postScopeMerge":["JACCARD"]})"}});
  for (const auto& id : node_ids_of(a)) {
    if (id.ends_with("_script") || id.ends_with("_script.py") || id == "pv_media_dcr") {
      EXPECT_EQ(content_of(a, id), content_of(b, id)) << id;
    }
  }
  // Guards the loop above from passing for the wrong reason: the second room's evaluation did
  // reach the compiler, since its configuration file differs from the first one's null.
  EXPECT_NE(content_of(a, "lm_dcr_config.json"), content_of(b, "lm_dcr_config.json"));
}

// There are two ways to fail. Text that is not base64 gives an error with the compiler's own
// prefix; bytes that decode but are no length-delimited message give the codec's error without it.
TEST(MediaInsightsV0Compile, AttestationSpecifications) {
  const std::string kBase64Error = "Failed to decode attestation specification: ";
  // Wraps a base64 string in an otherwise valid specification, so that the attestation bytes are
  // the one thing wrong.
  auto spec = [](const std::string& base64) {
    return R"({"id":"e","attestationProtoBase64":")" + base64 + R"(","workerProtocol":1})";
  };
  struct Case {
    Members changes;
    std::string expected_prefix;  // "" when the error has no prefix of ours
  };
  // The empty string decodes to no bytes at all, so even the length prefix is missing. "AQ==" is
  // the single byte 1, a prefix announcing one byte that does not follow. In the case with two bad
  // specifications the missing prefix proves that the driver's is decoded first.
  for (const Case& c : std::vector<Case>{
           {{{"driverEnclaveSpecification", spec("%%%")}}, kBase64Error},
           {{{"pythonEnclaveSpecification", spec("%%%")}}, kBase64Error},
           // Both bad: the driver's error wins, here a protobuf one.
           {{{"driverEnclaveSpecification", spec("")}, {"pythonEnclaveSpecification", spec("%%%")}}, ""},
           {{{"pythonEnclaveSpecification", spec("AQ==")}}, ""},
       }) {
    auto room = compile_room({}, c.changes);
    ASSERT_FALSE(room.has_value()) << c.changes.front().second;
    // For the codec's errors the wording is left open: the message must be there and must not
    // claim a base64 failure.
    if (c.expected_prefix.empty()) {
      EXPECT_FALSE(room.error().message.starts_with(kBase64Error)) << room.error().message;
      EXPECT_FALSE(room.error().message.empty());
    } else {
      EXPECT_TRUE(room.error().message.starts_with(c.expected_prefix)) << room.error().message;
    }
  }
  // A zero-length message decodes to a specification without a case.
  const auto room = compiled({});
  // The counterpart of the failures: the zero byte used by all the other tests is a valid message
  // of length 0 and equals a default specification.
  const auto& attestation = std::get<proto::AttestationSpecification>(
      *find(room, "attestation_specification-driver")->element);
  EXPECT_EQ(attestation, proto::AttestationSpecification{});
}

// The room is encoded twice from separate compilations. Anything that varied between runs, such as
// iteration over an unordered container or a random id, would break the equality. Both the
// smallest and the fully flagged v0 room are tried.
TEST(MediaInsightsV0Compile, EqualInputsGiveEqualBytes) {
  for (const auto& features : {std::vector<std::string>{}, kAllFlags}) {
    const auto once = proto::encode_length_delimited(compiled(features));
    EXPECT_EQ(once, proto::encode_length_delimited(compiled(features)));
  }
}

// Goes through the serialized entry point with a "v0" tag and compares with a direct call. The
// three members are the same ones payload() adds, so both ways compile the same compute, and one
// equality covers routing, parsing and encoding.
TEST(MediaInsightsV0Compile, CompileDcrRoutesVersionZero) {
  const std::string text =
      room(versioned("v0", compute_payload({{"pythonEnclaveSpecification", kPythonSpec},
                                            {"driverEnclaveSpecification", kDriverSpec},
                                            {"observerEmails", R"(["obs@x"])"}})),
           R"(["ENABLE_INSIGHTS"])");
  auto bytes = data_room::compile_media_insights_dcr_serialized(text);
  ASSERT_TRUE(bytes.has_value()) << bytes.error().message;
  EXPECT_EQ(*bytes, proto::encode_length_delimited(compiled({"ENABLE_INSIGHTS"})));
}

// Calls the builder's steps directly, without compiling a room, to fix who receives a grant and
// which nodes are recorded for the debug copies.
TEST(MediaInsightsV0Builders, RolePermissionsAndIngestNodes) {
  const auto compute = payload();
  const std::vector<std::string> features;
  const compatibility::ConsumerRequirements consumes;
  // The ids ending in -d and -p and the protocols 7 and 8 are chosen to differ, so the checks
  // below can tell the driver's values from the Python worker's.
  DataRoomBuilder builder{"attestation_specification-d", "attestation_specification-p", {}, {}, {}, compute,
                          consumes, features, 7, 8};
  // A grant whose role switches are left at their defaults goes to nobody, so a role has to be
  // named to receive anything.
  add_role_permissions(builder, {{proto::Permission::leaf_crud("x"), {}}});
  EXPECT_TRUE(builder.permissions.advertiser.empty() && builder.permissions.publisher.empty() &&
              builder.permissions.observer.empty() && builder.permissions.agency.empty());
  // The first four switches cover the four permission lists, and each list gets the permission
  // exactly once. The last two stay off here.
  add_role_permissions(builder, {{proto::Permission::leaf_crud("x"), {true, true, true, true, false, false}}});
  for (const auto* list : {&builder.permissions.advertiser, &builder.permissions.publisher,
                           &builder.permissions.observer, &builder.permissions.agency}) {
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ(describe(list->front()), "leaf x");
  }

  // An ingest node adds two elements, its script first and then the node; the report adds one.
  // That gives the three elements indexed below.
  add_ingest_node(builder, "ingest_x", "script text", "x", false);
  add_ingest_audiences_report_node(builder);
  // The report node is not in this list. That is why full rooms have ingest_audiences_log but no
  // ingest_audiences_report_log.
  EXPECT_EQ(builder.python_node_names, std::vector<std::string>{"ingest_x"});
  ASSERT_EQ(builder.elements.size(), 3u);
  EXPECT_EQ(builder.elements[0].id, "ingest_x_script");
  EXPECT_EQ(builder.elements[1].id, "ingest_x");
  const auto& branch = branch_in(builder.elements[0]);
  EXPECT_EQ(branch.attestation_specification_id, "attestation_specification-d");
  EXPECT_EQ(branch.protocol->version, 7u);
  const auto& report = branch_in(builder.elements[2]);
  EXPECT_EQ(report.attestation_specification_id, "attestation_specification-p");
  EXPECT_EQ(report.protocol->version, 8u);
  // Execute and retrieve for each of the two copies, log and timer report. Multiplied by 17 nodes
  // this is the 68 of the fully flagged v0 room.
  EXPECT_EQ(debug_node_permissions("n").size(), 4u);
}

// v2 rooms: the participant checks of v1, then the data partners when the
// room's features hold their flag.
TEST(MediaInsightsV2Compile, DataPartnersAndTheOrderOfErrors) {
  // Both spellings matter: the flag is matched by its exact text, so the lower-case one in the
  // table leaves the data partners out.
  const std::string kFlag = "ENABLE_DATA_PARTNER";
  // Each row is a room or an error. Together the rows fix the order of the checks: the attestation
  // specifications are decoded first, then the main users and the roles are checked, and the data
  // partner list comes last. An empty list is accepted where a missing one is not.
  const struct {
    std::vector<std::string> features;
    Members changes;
    std::string outcome;  // the user permission ids, or the error
  } cases[] = {
      {{}, {}, "adv@x pub@x obs@x agency@x"},
      {{kFlag}, {{"dataPartnerEmails", R"(["d@x","e@x"])"}},
       "adv@x pub@x obs@x agency@x data_partner_d@x data_partner_e@x"},
      {{kFlag}, {{"dataPartnerEmails", "[]"}}, "adv@x pub@x obs@x agency@x"},
      {{kFlag}, {}, "Data partner emails not provided"},
      // Without the flag the list is never looked at.
      {{}, {{"dataPartnerEmails", R"(["d@x"])"}}, "adv@x pub@x obs@x agency@x"},
      {{"enable_data_partner"}, {}, "adv@x pub@x obs@x agency@x"},
      // Data partners take no part in the role checks.
      {{kFlag}, {{"dataPartnerEmails", R"(["pub@x"])"}}, "adv@x pub@x obs@x agency@x data_partner_pub@x"},
      // The participant checks come first.
      {{kFlag}, {{"publisherEmails", "[]"}},
       "User pub@x is set as the main publisher, however is not listed in the publisher list []"},
      {{kFlag}, {{"agencyEmails", R"(["obs@x"])"}}, "User obs@x cannot have multiple roles"},
      {{kFlag}, {{"driverEnclaveSpecification", R"({"id":"d","attestationProtoBase64":"%","workerProtocol":1})"},
                 {"advertiserEmails", "[]"}},
       "Failed to decode attestation specification: "},
  };
  for (const auto& c : cases) {
    Members all = {{"pythonEnclaveSpecification", kPythonSpec},
                   {"driverEnclaveSpecification", kDriverSpec},
                   {"observerEmails", R"(["obs@x"])"}};
    // The row's members follow the defaults, so a row that brings its own driver specification
    // replaces the valid one.
    all.insert(all.end(), c.changes.begin(), c.changes.end());
    auto compute = json::from_str<MediaInsightsComputeV2>(compute_payload(all));
    ASSERT_TRUE(compute.has_value()) << compute.error().display();
    auto room = v2::compile(*compute, c.features, compatibility::ConsumerRequirements{});
    std::string outcome;
    if (!room.has_value()) {
      // Cuts the message to the length of the expected text, since the decoding error goes on with
      // details after its prefix. A message shorter than expected still fails the comparison.
      outcome = room.error().message.substr(0, c.outcome.size());
    } else {
      // "permission_publisher_pub@x" -> "pub@x"; data partners keep their role.
      for (std::string id : ids_of(*room)) {
        if (!id.starts_with("permission_")) continue;
        id.erase(0, std::string("permission_").size());
        // Strips the role so that the rows can list bare addresses. "permission_agency_agency@x"
        // becomes "agency_agency@x" and then "agency@x", which no longer starts with "agency_". A
        // data partner's role is not in the list and therefore stays visible in the outcome.
        for (const std::string role : {"advertiser_", "publisher_", "observer_", "agency_"}) {
          if (id.starts_with(role)) id.erase(0, role.size());
        }
        // Joins the ids in room order, so a row also fixes the sequence advertiser, publisher,
        // observer, agency, data partners.
        outcome += (outcome.empty() ? "" : " ") + id;
      }
    }
    EXPECT_EQ(outcome, c.outcome) << c.outcome;
  }
}

// No direct compilation to compare with here: the bytes are decoded again, and the v2 archive, a
// v2 script and the data partner's permission show which compiler ran.
TEST(MediaInsightsV2Compile, CompileDcrRoutesVersionTwo) {
  const std::string compute = compute_payload({{"pythonEnclaveSpecification", kPythonSpec},
                                               {"driverEnclaveSpecification", kDriverSpec},
                                               {"dataPartnerEmails", R"(["d@x"])"}});
  auto bytes = data_room::compile_media_insights_dcr_serialized(
      room(versioned("v2", compute), R"(["ENABLE_DATA_PARTNER","ENABLE_LOOKALIKE"])"));
  ASSERT_TRUE(bytes.has_value()) << bytes.error().message;
  auto decoded = proto::decode_length_delimited<proto::DataRoom>(*bytes);
  ASSERT_TRUE(decoded.has_value());
  // The data partner closes the room, after the permissions of the four roles.
  EXPECT_EQ(ids_of(*decoded).back(), "permission_data_partner_d@x");
  EXPECT_EQ(content_of(*decoded, "pv_media_dcr"), support::archive("media_insights_v2"));
  EXPECT_EQ(content_of(*decoded, "get_audience_user_list_script.py"),
            templates::get("media_insights/v2/get_audience_user_list.py"));
}

// v3 rooms: v2's graph with exclusion targeting, the scoring for the model
// evaluation, the SQLite scripts and the model-quality participant.
Result<proto::DataRoom> compile_v3(const std::vector<std::string>& features, const Members& changes = {}) {
  // The same three defaults as in the v0 helper, parsed as a v3 compute; changes are again
  // appended so that they take the place of a default.
  Members all = {{"pythonEnclaveSpecification", kPythonSpec},
                 {"driverEnclaveSpecification", kDriverSpec},
                 {"observerEmails", R"(["obs@x"])"}};
  all.insert(all.end(), changes.begin(), changes.end());
  auto compute = json::from_str<MediaInsightsComputeV3>(compute_payload(all));
  // Unlike payload(), a parse error comes back as a compile error, so a test that expects a
  // failure sees it in the Result and compares its text.
  if (!compute.has_value()) return CompileError(compute.error().display());
  return v3::compile(*compute, features, compatibility::ConsumerRequirements{});
}

// For tests that need the room itself; a failure is recorded with its message and an empty room
// stands in.
proto::DataRoom compiled_v3(const std::vector<std::string>& features, const Members& changes = {}) {
  auto room = compile_v3(features, changes);
  if (!room.has_value()) ADD_FAILURE() << room.error().message;
  return room.has_value() ? *room : proto::DataRoom{};
}

// Lists, in room order, the nodes that carry both the memory size and the chunk cache ratio.
// Anything that is no branch node or has no container task is passed over, so the result can be
// compared with a plain list of ids.
std::vector<std::string> with_memory_settings(const proto::DataRoom& room) {
  std::vector<std::string> out;
  for (const auto& element : elements_of(room)) {
    const auto* node = element.element ? std::get_if<proto::ComputeNode>(&*element.element) : nullptr;
    const auto* branch = node && node->node ? std::get_if<proto::ComputeNodeBranch>(&*node->node) : nullptr;
    if (branch == nullptr) continue;
    // Branches for other workers hold another kind of configuration, so a decoding failure or an
    // absent task means "not a container node" here and is no test failure.
    auto config = proto::decode_length_delimited<proto::ContainerWorkerConfiguration>(branch->config);
    if (!config.has_value() || !config->task) continue;
    // An absent optional compares unequal to any value, so nodes without the settings drop out
    // without a separate check. A node with one of the two, or with another value, is left out as
    // well. The ratio 1.0 is exact in a float, which makes the direct comparison sound.
    if (config->task->minimum_container_memory_size == 2147483648u &&
        config->task->extra_chunk_cache_size_to_available_memory_ratio == 1.0f) {
      out.push_back(element.id);
    }
  }
  return out;
}

// With no flags a v3 room has the same nodes in the same order as a v0 room. What differs is the
// configuration file, the archive, the scripts' folder and the order of the permissions.
TEST(MediaInsightsV3Compile, EmptyFeaturesGiveTheBaseGraph) {
  const auto room = compiled_v3({});
  const std::vector<std::string> expected = concat(
      {{"lm_dcr_config.json", "pv_media_dcr", "attestation_specification-driver", "attestation_specification-python",
        "audiences"},
       kValidationIds,
       {"matching", "segments", "demographics", "embeddings", "activated_audiences.json",
        "ingest_demographics_script", "ingest_demographics", "ingest_segments_script", "ingest_segments",
        "ingest_embeddings_script", "ingest_embeddings", "ingest_audiences_script", "ingest_audiences",
        "ingest_matching_script", "ingest_matching", "ingest_audiences_report", "compute_relevant_users_script.py",
        "compute_relevant_users", "overlap_basic_script.py", "overlap_basic", "compute_overlap_statistics_script.py",
        "compute_overlap_statistics", "authentication_method"}});
  EXPECT_EQ(node_ids_of(room), expected);
  // 34 is the 38 elements of the v0 base room less its four user permissions, as node_ids_of ends
  // with the authentication method.
  EXPECT_EQ(node_ids_of(room).size(), 34u);
  // Two keys are new against v0, hideAbsoluteValuesFromInsights and enableExclusionTargeting,
  // appended after the old ones and false when nothing sets them.
  EXPECT_EQ(content_of(room, "lm_dcr_config.json"),
            R"({"modelEvaluation":null,"enableDebugMode":false,"enableRetargeting":false,"enableInsights":false,)"
            R"("enableLookalike":false,"hideAbsoluteValuesFromInsights":false,"enableExclusionTargeting":false})");
  EXPECT_EQ(content_of(room, "pv_media_dcr"), support::archive("data_lab_v3"));
  // These are the eight Python nodes of the base graph, all with the settings. The report copy is
  // a container node too but has none, so it must not appear.
  EXPECT_EQ(with_memory_settings(room),
            (std::vector<std::string>{"ingest_demographics", "ingest_segments", "ingest_embeddings",
                                      "ingest_audiences", "ingest_matching", "compute_relevant_users",
                                      "overlap_basic", "compute_overlap_statistics"}));
  EXPECT_EQ(mounts_of(room, "ingest_audiences"),
            (std::vector<std::string>{"ingest.py<-ingest_audiences_script", "audiences<-audiences_validation",
                                      "pv_media_dcr.tar.gz<-pv_media_dcr", "lm_dcr_config.json<-lm_dcr_config.json"}));
  for (const std::string script : {"ingest_matching_script", "overlap_basic_script.py"}) {
    // Cuts the id at "_script", which serves both endings: "ingest_matching_script" and
    // "overlap_basic_script.py" become "ingest_matching" and "overlap_basic", and the template's
    // ".py" is added after.
    std::string file = script.substr(0, script.find("_script"));
    EXPECT_EQ(content_of(room, script), templates::get("media_insights/v3/" + file + ".py")) << script;
  }
  // No model-quality participant; group c to publishers, group d to the
  // advertisers.
  EXPECT_FALSE(has(room, "permission_parvel_" + std::string(media_common::MODEL_QUALITY_PARTICIPANT_EMAIL)));
  // The same eleven permissions as the v0 advertiser, but in another order: "update status" moves
  // before the published datasets, and the audiences leaf comes last.
  EXPECT_EQ(permissions_of(room, "permission_advertiser_adv@x"),
            (std::vector<std::string>{"retrieve data room", "update status", "retrieve published datasets",
                                      "execute compute_overlap_statistics", "retrieve compute_overlap_statistics",
                                      "audit log", "execute ingest_audiences_report",
                                      "retrieve ingest_audiences_report", "execute audiences_validation_report",
                                      "retrieve audiences_validation_report", "leaf audiences"}));
}

// The v3 counterpart of the fully flagged v0 test, with the data partner and the model quality
// participant added. Rate limiting is left out of the flags.
TEST(MediaInsightsV3Compile, AllFlagsAddEveryNodeAndTheModelQualityParticipant) {
  const std::vector<std::string> all = {"ENABLE_LOOKALIKE", "ENABLE_RETARGETING", "ENABLE_INSIGHTS",
                                        "ENABLE_EXCLUSION_TARGETING", "ENABLE_DEBUG_MODE", "ENABLE_DATA_PARTNER",
                                        "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD", "ENABLE_MODEL_PERFORMANCE_EVALUATION"};
  // The data partner flag makes the email list mandatory, so this room would not compile without
  // the member.
  const auto room = compiled_v3(all, {{"dataPartnerEmails", R"(["d@x"])"}});
  // The 17 nodes of v0 plus score_users_for_model_evaluation and
  // get_audience_user_list_for_advertiser. Nineteen nodes give 38 debug copies and 76 debug
  // grants, the numbers used below.
  const std::vector<std::string> python_nodes = {
      "ingest_demographics", "ingest_segments", "ingest_embeddings", "ingest_audiences", "ingest_matching",
      "compute_relevant_users", "overlap_basic", "compute_overlap_statistics", "prepare_training_data",
      "score_users", "score_users_for_model_evaluation", "persist_lookalike_audience_users", "compute_insights",
      "get_audiences_for_advertiser", "get_audiences_for_publisher", "compute_available_audiences",
      "get_audience_user_list", "get_audience_user_list_for_advertiser", "retrieve_model_quality_report"};
  std::vector<std::string> debug_nodes;
  for (const auto& node : python_nodes) {
    debug_nodes.push_back(node + "_log");
    debug_nodes.push_back(node + "_timer_report");
  }
  const auto ids = node_ids_of(room);
  // 38 debug copies and the authentication method; a shorter list must stop the test before the
  // iterator arithmetic on the next line.
  ASSERT_GE(ids.size(), 39u);
  EXPECT_EQ(std::vector<std::string>(ids.end() - 39, ids.end() - 1), debug_nodes);
  // Two parameters of one id: the publisher's and the advertiser's list.
  EXPECT_EQ(std::count(ids.begin(), ids.end(), "requested_audience.json"), 2);
  // The order differs from v0: score_users leads, ingest_matching comes in for the exclusion, and
  // overlap_basic has moved behind the configuration file.
  EXPECT_EQ(mounts_of(room, "compute_available_audiences"),
            (std::vector<std::string>{"run.py<-compute_available_audiences_script.py", "score_users<-score_users",
                                      "ingest_matching<-ingest_matching", "pv_media_dcr.tar.gz<-pv_media_dcr",
                                      "lm_dcr_config.json<-lm_dcr_config.json", "overlap_basic<-overlap_basic"}));
  // All eight possible mounts at once. The flag test below counts them: without lookalike the
  // persisted users drop out and seven remain.
  EXPECT_EQ(mounts_of(room, "get_audience_user_list_for_advertiser"),
            (std::vector<std::string>{
                "run.py<-get_audience_user_list_for_advertiser_script.py",
                "get_audiences_for_advertiser<-get_audiences_for_advertiser",
                "requested_audience.json<-requested_audience.json", "pv_media_dcr.tar.gz<-pv_media_dcr",
                "lm_dcr_config.json<-lm_dcr_config.json", "ingest_matching<-ingest_matching",
                "persist_lookalike_audience_users<-persist_lookalike_audience_users", "overlap_basic<-overlap_basic"}));
  EXPECT_EQ(mounts_of(room, "retrieve_model_quality_report"),
            (std::vector<std::string>{"run.py<-retrieve_model_quality_report_script.py", "score_users<-score_users",
                                      "score_users_for_model_evaluation<-score_users_for_model_evaluation",
                                      "pv_media_dcr.tar.gz<-pv_media_dcr", "lm_dcr_config.json<-lm_dcr_config.json"}));
  // To the eight base nodes the flags add just two that carry the settings, prepare_training_data
  // and compute_insights. Neither the scoring nodes nor the audience nodes have them.
  EXPECT_EQ(with_memory_settings(room),
            (std::vector<std::string>{"ingest_demographics", "ingest_segments", "ingest_embeddings",
                                      "ingest_audiences", "ingest_matching", "compute_relevant_users",
                                      "overlap_basic", "compute_overlap_statistics", "prepare_training_data",
                                      "compute_insights"}));
  for (const auto& node : python_nodes) {
    const bool ingest = node.starts_with("ingest_");
    // Ingest scripts have ids without an extension, all others end in ".py". The template file is
    // named after the node in both cases.
    const std::string script = node + (ingest ? "_script" : "_script.py");
    EXPECT_EQ(content_of(room, script), templates::get("media_insights/v3/" + node + ".py")) << node;
  }

  // The user permissions close the room: four roles, the data partner, then
  // the model-quality participant, whose list is group h alone.
  const auto all_ids = ids_of(room);
  const std::string parvel = "permission_parvel_" + std::string(media_common::MODEL_QUALITY_PARTICIPANT_EMAIL);
  EXPECT_EQ(std::vector<std::string>(all_ids.end() - 6, all_ids.end()),
            (std::vector<std::string>{"permission_advertiser_adv@x", "permission_publisher_pub@x",
                                      "permission_observer_obs@x", "permission_agency_agency@x",
                                      "permission_data_partner_d@x", parvel}));
  // This participant gets none of the debug grants, although debug mode is on, and nothing of the
  // audiences: the list holds the quality report and the two room-wide reads.
  EXPECT_EQ(permissions_of(room, parvel),
            (std::vector<std::string>{"execute retrieve_model_quality_report", "retrieve retrieve_model_quality_report",
                                      "retrieve data room", "retrieve published datasets"}));
  const auto observer = permissions_of(room, "permission_observer_obs@x");
  // 19 nodes times 4 debug grants, then ten of the role's own. Being fatal, the check also keeps
  // begin() + 76 on the next line within the list.
  ASSERT_EQ(observer.size(), 76u + 10u);
  // Unlike in v0, the observer has no access to the model quality report, which went to the
  // participant of its own, but may run and read the advertiser's audiences.
  EXPECT_EQ(std::vector<std::string>(observer.begin() + 76, observer.end()),
            (std::vector<std::string>{"retrieve data room", "retrieve published datasets",
                                      "execute compute_overlap_statistics", "retrieve compute_overlap_statistics",
                                      "audit log", "execute compute_insights", "retrieve compute_insights",
                                      "execute compute_available_audiences", "execute get_audiences_for_advertiser",
                                      "retrieve get_audiences_for_advertiser"}));
  const auto partner = permissions_of(room, "permission_data_partner_d@x");
  ASSERT_EQ(partner.size(), 76u + 13u);
  // The data partner gets the audiences leaf exactly once, though more than one group of grants
  // may apply to a participant. The model quality report is not among the partner's permissions.
  EXPECT_EQ(std::count(partner.begin(), partner.end(), "leaf audiences"), 1);
  EXPECT_EQ(std::count(partner.begin(), partner.end(), "execute retrieve_model_quality_report"), 0);
}

// Exclusion targeting joins retargeting and lookalike as a flag that brings in the audience nodes.
// The advertiser's own user list needs the download flag on top of one of them.
TEST(MediaInsightsV3Compile, AudienceNodesFollowTheirFlags) {
  // A count of 0 says the advertiser's list node must not exist. Seven are the script, the
  // advertiser's audiences, the parameter, the package, the configuration, ingest_matching and
  // overlap_basic; lookalike adds the persisted users and makes eight. With retargeting and
  // exclusion together, overlap_basic is still mounted once.
  const struct {
    std::vector<std::string> features;
    std::vector<std::string> available;  // mounts of compute_available_audiences past its script
    std::size_t user_list_mounts;        // of get_audience_user_list_for_advertiser, 0: no node
  } cases[] = {
      {{"ENABLE_RETARGETING"}, {"pv_media_dcr", "lm_dcr_config.json", "overlap_basic"}, 0},
      {{"ENABLE_EXCLUSION_TARGETING"},
       {"ingest_matching", "pv_media_dcr", "lm_dcr_config.json", "overlap_basic"}, 0},
      {{"ENABLE_LOOKALIKE"}, {"score_users", "pv_media_dcr", "lm_dcr_config.json"}, 0},
      {{"ENABLE_EXCLUSION_TARGETING", "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD"},
       {"ingest_matching", "pv_media_dcr", "lm_dcr_config.json", "overlap_basic"}, 7},
      {{"ENABLE_RETARGETING", "ENABLE_EXCLUSION_TARGETING", "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD"},
       {"ingest_matching", "pv_media_dcr", "lm_dcr_config.json", "overlap_basic"}, 7},
      {{"ENABLE_LOOKALIKE", "ENABLE_EXCLUSION_TARGETING", "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD"},
       {"score_users", "ingest_matching", "pv_media_dcr", "lm_dcr_config.json", "overlap_basic"}, 8},
  };
  for (const auto& c : cases) {
    const auto room = compiled_v3(c.features);
    const std::string label = c.features.back();
    std::vector<std::string> available;
    for (const auto& mount : task_of(room, "compute_available_audiences").mount_points) {
      // Every row would start with the same script, so it is skipped, and the rest is compared by
      // the node it comes from.
      if (mount.path != "run.py") available.push_back(mount.dependency);
    }
    EXPECT_EQ(available, c.available) << label;
    EXPECT_EQ(has(room, "get_audience_user_list_for_advertiser"), c.user_list_mounts > 0) << label;
    if (c.user_list_mounts > 0) {
      EXPECT_EQ(mounts_of(room, "get_audience_user_list_for_advertiser").size(), c.user_list_mounts) << label;
    }
    // ingest_matching is the sixth mount in each case, also in the rooms without exclusion
    // targeting, whereas compute_available_audiences mounts it under that flag alone.
    EXPECT_EQ(mounts_of(room, "get_audience_user_list")[5], "ingest_matching<-ingest_matching") << label;
  }
  // The download flag without an audience only widens the development grant.
  const auto download = compiled_v3({"ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD"});
  // With no audience flag there is nothing to download, so the flag adds no node.
  EXPECT_FALSE(has(download, "get_audiences_for_advertiser"));
  const auto granted = permissions_of(download, "permission_agency_agency@x");
  EXPECT_NE(std::find(granted.begin(), granted.end(), "development"), granted.end());
  // Model evaluation without lookalike adds nothing; lookalike alone scores
  // for the evaluation too.
  const auto evaluation = compiled_v3({"ENABLE_MODEL_PERFORMANCE_EVALUATION"});
  EXPECT_FALSE(has(evaluation, "retrieve_model_quality_report"));
  EXPECT_FALSE(has(evaluation, "score_users_for_model_evaluation"));
  const auto lookalike = compiled_v3({"ENABLE_LOOKALIKE"});
  // The evaluation's scores are computed for each lookalike room, but the report that reads them
  // still needs the evaluation flag. The last element being the agency shows that the model
  // quality participant waits for that flag too.
  EXPECT_TRUE(has(lookalike, "score_users_for_model_evaluation"));
  EXPECT_FALSE(has(lookalike, "retrieve_model_quality_report"));
  EXPECT_EQ(ids_of(lookalike).back(), "permission_agency_agency@x");
}

// The v3 compiler shares v2's order of checks. The second half sends a room through the serialized
// entry point.
TEST(MediaInsightsV3Compile, ParticipantChecksAndRouting) {
  // In the first row both main users are missing from their lists and the advertiser's error must
  // win. The row with a flag and no changes relies on the default payload having no data partner
  // emails.
  const struct {
    std::vector<std::string> features;
    Members changes;
    std::string error;
  } cases[] = {
      {{}, {{"advertiserEmails", "[]"}, {"publisherEmails", "[]"}},
       "User adv@x is set as the main advertiser, however is not listed in the advertiser list []"},
      {{}, {{"observerEmails", R"(["pub@x"])"}}, "User pub@x cannot have multiple roles"},
      {{"ENABLE_DATA_PARTNER"}, {}, "Data partner emails not provided"},
      {{}, {{"driverEnclaveSpecification", R"({"id":"d","attestationProtoBase64":"%","workerProtocol":1})"}},
       "Failed to decode attestation specification: "},
  };
  for (const auto& c : cases) {
    auto room = compile_v3(c.features, c.changes);
    ASSERT_FALSE(room.has_value()) << c.error;
    // Compares as much of the message as the row gives, because the decoding error continues after
    // the prefix.
    EXPECT_EQ(room.error().message.substr(0, c.error.size()), c.error);
  }
  const std::string compute = compute_payload({{"pythonEnclaveSpecification", kPythonSpec},
                                               {"driverEnclaveSpecification", kDriverSpec}});
  const std::string text = room(versioned("v3", compute), R"(["ENABLE_LOOKALIKE"])");
  auto bytes = data_room::compile_media_insights_dcr_serialized(text);
  ASSERT_TRUE(bytes.has_value()) << bytes.error().message;
  // Compiles the same text a second time: the serialized form has to be repeatable, too.
  EXPECT_EQ(data_room::compile_media_insights_dcr_serialized(text).value(), *bytes);
  auto decoded = proto::decode_length_delimited<proto::DataRoom>(*bytes);
  ASSERT_TRUE(decoded.has_value());
  // This node does not exist in a fully flagged v0 room, so finding it tells that the tag led to a
  // later compiler.
  EXPECT_TRUE(has(*decoded, "score_users_for_model_evaluation"));
}

// v4 and v5 rooms: the v3 graph with the audiences validated into Parquet
// (and its log copy), no memory settings, the Spark scripts and their own
// archives.
Result<proto::DataRoom> compile_version(int version, const std::vector<std::string>& features,
                                        const Members& changes = {}) {
  // One entry for three versions, so the tests can compare rooms of different versions built from
  // equal inputs. Version 3 goes to the helper above, 4 to its own compiler, and any other number
  // is compiled as 5.
  if (version == 3) return compile_v3(features, changes);
  Members all = {{"pythonEnclaveSpecification", kPythonSpec},
                 {"driverEnclaveSpecification", kDriverSpec},
                 {"observerEmails", R"(["obs@x"])"}};
  all.insert(all.end(), changes.begin(), changes.end());
  const compatibility::ConsumerRequirements consumes;
  // Each version has its own compute type, so the same JSON text is parsed separately in each
  // branch.
  if (version == 4) {
    auto compute = json::from_str<v4::MediaInsightsComputeV4>(compute_payload(all));
    if (!compute.has_value()) return CompileError(compute.error().display());
    return v4::compile(*compute, features, consumes);
  }
  auto compute = json::from_str<v5::MediaInsightsComputeV5>(compute_payload(all));
  if (!compute.has_value()) return CompileError(compute.error().display());
  return v5::compile(*compute, features, consumes);
}

proto::DataRoom compiled_version(int version, const std::vector<std::string>& features, const Members& changes = {}) {
  auto room = compile_version(version, features, changes);
  // The tests loop over versions, so the message names the one that failed.
  if (!room.has_value()) ADD_FAILURE() << "v" << version << ": " << room.error().message;
  return room.has_value() ? *room : proto::DataRoom{};
}

// The eight flags of the fully flagged v3 test. ENABLE_DATA_PARTNER is among them, so a room built
// from this list needs dataPartnerEmails in its changes or it fails to compile.
const std::vector<std::string> kEveryFlag = {
    "ENABLE_LOOKALIKE", "ENABLE_RETARGETING", "ENABLE_INSIGHTS", "ENABLE_EXCLUSION_TARGETING", "ENABLE_DEBUG_MODE",
    "ENABLE_DATA_PARTNER", "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD", "ENABLE_MODEL_PERFORMANCE_EVALUATION"};

// The scripts that v4 and v5 keep from v3: they read no table.
bool keeps_v3_script(const std::string& node) {
  // Names the four nodes whose template still comes from the v3 folder. The test with every flag
  // uses the answer in both directions, so a script that moves to the v4 folder has to be taken
  // off this list.
  return node == "compute_overlap_statistics" || node == "get_audiences_for_advertiser" ||
         node == "get_audiences_for_publisher" || node == "retrieve_model_quality_report";
}

// States the differences from v3 with no flags set: one more node, another archive, other scripts
// and no memory settings. Configuration file, mounts and permissions are compared directly with a
// v3 room.
TEST(MediaInsightsV4V5Compile, EmptyFeaturesGiveTheBaseGraph) {
  // The v3 base list with audiences_validation_log inserted between the validation and its report,
  // hence 35 nodes instead of 34.
  const std::vector<std::string> expected = concat(
      {{"lm_dcr_config.json", "pv_media_dcr", "attestation_specification-driver", "attestation_specification-python",
        "audiences", "__validation_script", "__validation_check", "audiences_validation_config",
        "audiences_validation", "audiences_validation_log", "audiences_validation_report",
        "audiences_validation_check", "matching", "segments", "demographics", "embeddings",
        "activated_audiences.json", "ingest_demographics_script", "ingest_demographics", "ingest_segments_script",
        "ingest_segments", "ingest_embeddings_script", "ingest_embeddings", "ingest_audiences_script",
        "ingest_audiences", "ingest_matching_script", "ingest_matching", "ingest_audiences_report",
        "compute_relevant_users_script.py", "compute_relevant_users", "overlap_basic_script.py", "overlap_basic",
        "compute_overlap_statistics_script.py", "compute_overlap_statistics", "authentication_method"}});
  // The archive is the one expectation that depends on the version here; the v4 room's archive has
  // a 5 in its name, and so does the v5 room's.
  const struct {
    int version;
    std::string archive;
  } cases[] = {{4, "data_lab_v5"}, {5, "media_insights_v5"}};
  const auto v3 = compiled_version(3, {});
  for (const auto& c : cases) {
    const auto room = compiled_version(c.version, {});
    EXPECT_EQ(node_ids_of(room), expected) << c.version;
    EXPECT_EQ(node_ids_of(room).size(), 35u) << c.version;
    EXPECT_EQ(content_of(room, "lm_dcr_config.json"), content_of(v3, "lm_dcr_config.json")) << c.version;
    EXPECT_EQ(content_of(room, "pv_media_dcr"), support::archive(c.archive)) << c.version;
    // Not even the eight base nodes, which carry the settings in v3, have them in these versions.
    EXPECT_TRUE(with_memory_settings(room).empty()) << c.version;
    EXPECT_EQ(mounts_of(room, "ingest_audiences"), mounts_of(v3, "ingest_audiences")) << c.version;
    const auto validation = task_of(room, "audiences_validation").command;
    // The validation writes its dataset as a Parquet file, and the Spark switch must not be on its
    // command line.
    EXPECT_NE(std::find(validation.begin(), validation.end(), "/output/dataset.parquet"), validation.end());
    EXPECT_EQ(std::find(validation.begin(), validation.end(), "--force-spark"), validation.end());
    // The scripts of both versions come from the v4 folder; there is no separate v5 one for this
    // node.
    EXPECT_EQ(content_of(room, "ingest_matching_script"), templates::get("media_insights/v4/ingest_matching.py"));
    for (const std::string role : {"permission_advertiser_adv@x", "permission_publisher_pub@x",
                                   "permission_observer_obs@x", "permission_agency_agency@x"}) {
      // Equality with v3 also says that the additional log node is granted to none of the four
      // roles.
      EXPECT_EQ(permissions_of(room, role), permissions_of(v3, role)) << c.version << " " << role;
    }
  }
}

// Builds the same fully flagged room in three versions and narrows down what sets them apart: v4
// and v5 by the package, v3 and v4 by one element more and by the changed scripts.
TEST(MediaInsightsV4V5Compile, EveryFlagAndTheDifferencesBetweenVersions) {
  const Members partners = {{"dataPartnerEmails", R"(["d@x"])"}};
  const auto v3 = compiled_version(3, kEveryFlag, partners);
  const auto v4 = compiled_version(4, kEveryFlag, partners);
  const auto v5 = compiled_version(5, kEveryFlag, partners);
  const std::vector<std::string> python_nodes = {
      "ingest_demographics", "ingest_segments", "ingest_embeddings", "ingest_audiences", "ingest_matching",
      "compute_relevant_users", "overlap_basic", "compute_overlap_statistics", "prepare_training_data",
      "score_users", "score_users_for_model_evaluation", "persist_lookalike_audience_users", "compute_insights",
      "get_audiences_for_advertiser", "get_audiences_for_publisher", "compute_available_audiences",
      "get_audience_user_list", "get_audience_user_list_for_advertiser", "retrieve_model_quality_report"};
  std::vector<std::string> debug_nodes;
  for (const auto& node : python_nodes) {
    debug_nodes.push_back(node + "_log");
    debug_nodes.push_back(node + "_timer_report");
  }
  const auto ids = node_ids_of(v5);
  // As in v3, 19 Python nodes with two copies each and the authentication method. The validation's
  // log is not one of these copies; it stands next to the validation.
  ASSERT_GE(ids.size(), 39u);
  EXPECT_EQ(std::vector<std::string>(ids.end() - 39, ids.end() - 1), debug_nodes);
  EXPECT_TRUE(with_memory_settings(v5).empty());
  for (const auto& node : python_nodes) {
    const std::string script = node + (node.starts_with("ingest_") ? "_script" : "_script.py");
    const std::string folder = keeps_v3_script(node) ? "v3/" : "v4/";
    EXPECT_EQ(content_of(v5, script), templates::get("media_insights/" + folder + node + ".py")) << node;
    // Works both ways: the kept scripts must equal v3's, and each of the others must differ from
    // it, so a v4 template that is a plain copy of the v3 file would fail here.
    EXPECT_EQ(keeps_v3_script(node), content_of(v3, script) == content_of(v5, script)) << node;
  }
  // Every role's list begins with the 76 debug grants; the model-quality
  // participant gets group h alone.
  const std::string parvel = "permission_parvel_" + std::string(media_common::MODEL_QUALITY_PARTICIPANT_EMAIL);
  for (const std::string role : {"permission_advertiser_adv@x", "permission_publisher_pub@x",
                                 "permission_observer_obs@x", "permission_agency_agency@x",
                                 "permission_data_partner_d@x"}) {
    const auto listed = permissions_of(v5, role);
    ASSERT_GT(listed.size(), 76u) << role;
    // Index 75 is the last of the 76 debug grants, the retrieve on the last node's timer report.
    // It shows that the grants follow the order of the Python nodes up to the end.
    EXPECT_TRUE(listed[75].ends_with("retrieve_model_quality_report_timer_report")) << role << listed[75];
    EXPECT_EQ(listed, permissions_of(v3, role)) << role;
  }
  EXPECT_EQ(permissions_of(v5, parvel),
            (std::vector<std::string>{"execute retrieve_model_quality_report", "retrieve retrieve_model_quality_report",
                                      "retrieve data room", "retrieve published datasets"}));

  // v4 and v5 differ in the archive alone; v3 lacks only the validation's
  // log copy, whose output no role may read.
  const auto v4_elements = elements_of(v4);
  const auto v5_elements = elements_of(v5);
  // Fatal because the loop below indexes both lists by the length of the first; equal ids mean
  // equal lengths and the same element at each position.
  ASSERT_EQ(ids_of(v4), ids_of(v5));
  std::vector<std::string> differing;
  for (std::size_t i = 0; i < v4_elements.size(); ++i) {
    // Compares whole elements, configuration bytes and dependencies included, and collects the
    // ids, so a failure names each element that differs instead of the first one.
    if (!(v4_elements[i] == v5_elements[i])) differing.push_back(v4_elements[i].id);
  }
  EXPECT_EQ(differing, std::vector<std::string>{"pv_media_dcr"});
  // Takes the one additional id out of the v4 list; what remains has to be v3's list in v3's
  // order, user permissions included.
  auto without_log = ids_of(v4);
  without_log.erase(std::find(without_log.begin(), without_log.end(), "audiences_validation_log"));
  EXPECT_EQ(ids_of(v3), without_log);
}

// Goes through smaller sets of flags to show that v4 and v5 react to them as v3 does, using the v3
// room as the expectation instead of written lists.
TEST(MediaInsightsV4V5Compile, AudienceNodesAndChecksAsInV3) {
  // The sets include two without effect on the graph's audience nodes, the download flag and the
  // evaluation flag alone, and one with rate limiting, which the leaf comparison below needs to
  // say anything about limits.
  const std::vector<std::vector<std::string>> flag_sets = {
      {"ENABLE_RETARGETING"},
      {"ENABLE_EXCLUSION_TARGETING", "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD"},
      {"ENABLE_LOOKALIKE", "ENABLE_RETARGETING", "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD"},
      {"ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD"},
      {"ENABLE_MODEL_PERFORMANCE_EVALUATION"},
      {"ENABLE_LOOKALIKE", "ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET"},
  };
  for (const auto& features : flag_sets) {
    const auto v3 = compiled_version(3, features);
    for (const int version : {4, 5}) {
      const auto room = compiled_version(version, features);
      const std::string label = "v" + std::to_string(version) + " " + features.front();
      auto expected = ids_of(v3);
      // Derives the expectation from v3: the log goes directly before the report, which holds for
      // every set of flags because the validation block does not depend on them.
      expected.insert(std::find(expected.begin(), expected.end(), "audiences_validation_report"),
                      "audiences_validation_log");
      EXPECT_EQ(ids_of(room), expected) << label;
      for (const std::string node : {"compute_available_audiences", "get_audience_user_list",
                                     "get_audience_user_list_for_advertiser", "persist_lookalike_audience_users"}) {
        // Which of these nodes exist depends on the flags. The list of ids has already been
        // compared, so a node missing in v3 is known to be handled and is skipped.
        if (has(v3, node)) {
          EXPECT_EQ(mounts_of(room, node), mounts_of(v3, node)) << label << " " << node;
        }
      }
      for (const std::string leaf : {"audiences", "matching", "activated_audiences.json"}) {
        // Compares the nodes whole, with their required mark and rate limit, not just their ids.
        EXPECT_EQ(node_of(room, leaf), node_of(v3, leaf)) << label << " " << leaf;
      }
    }
  }
  // The participant checks and their order are v3's.
  const struct {
    // An explicit null for the data partners counts as not provided. In the last row the Python
    // specification is the broken one, and its error still comes before the empty advertiser list.
    std::vector<std::string> features;
    Members changes;
    std::string error;
  } cases[] = {
      {{}, {{"advertiserEmails", "[]"}, {"publisherEmails", "[]"}},
       "User adv@x is set as the main advertiser, however is not listed in the advertiser list []"},
      {{}, {{"agencyEmails", R"(["obs@x"])"}}, "User obs@x cannot have multiple roles"},
      {{"ENABLE_DATA_PARTNER"}, {{"dataPartnerEmails", "null"}}, "Data partner emails not provided"},
      {{}, {{"pythonEnclaveSpecification", R"({"id":"p","attestationProtoBase64":"%","workerProtocol":1})"},
            {"advertiserEmails", "[]"}},
       "Failed to decode attestation specification: "},
  };
  for (const int version : {4, 5}) {
    for (const auto& c : cases) {
      auto room = compile_version(version, c.features, c.changes);
      ASSERT_FALSE(room.has_value()) << c.error;
      EXPECT_EQ(room.error().message.substr(0, c.error.size()), c.error) << version;
    }
  }
  // Routed by the compute tag; compiling twice gives the same bytes.
  const std::string compute = compute_payload({{"pythonEnclaveSpecification", kPythonSpec},
                                               {"driverEnclaveSpecification", kDriverSpec}});
  // No observer or data partner is given and one flag is set, which is enough for the
  // compute_insights script that is looked up below.
  for (const std::string tag : {"v4", "v5"}) {
    const std::string text = room(versioned(tag, compute), R"(["ENABLE_INSIGHTS"])");
    auto bytes = data_room::compile_media_insights_dcr_serialized(text);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().message;
    // Repeats the compilation from the same text; a room whose bytes changed between two runs
    // would fail.
    EXPECT_EQ(data_room::compile_media_insights_dcr_serialized(text).value(), *bytes);
    auto decoded = proto::decode_length_delimited<proto::DataRoom>(*bytes);
    ASSERT_TRUE(decoded.has_value());
    // Both tags give the v4 script, so this tells these rooms from a v3 one but not from each
    // other; the archive is what separates v4 and v5.
    EXPECT_EQ(content_of(*decoded, "compute_insights_script.py"),
              templates::get("media_insights/v4/compute_insights.py"));
  }
}

}  // namespace
}  // namespace media_insights_v0_compile_test
}  // namespace tamric::media_insights::v0
