// Compiling v0 and v1 AB media rooms: the element list over the feature
// flags, mounts and dependencies, the grants of each role, the participant
// checks and their order, the data nodes and the configuration file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "ab_media/data_room/operations.h"
#include "ab_media/v0/compile.h"
#include "ab_media/v0/package_script.h"
#include "ab_media/v1/compile.h"
#include "ab_media/v2/compile.h"
#include "ab_media/v2/graph.h"
#include "ab_media/v2/node_names.h"
#include "ab_media/v3/compile.h"
#include "ab_media/v4/compile.h"
#include "ab_media/v5/compile.h"
#include "ab_media/v6/compile.h"
#include "ab_media/v7/compile.h"
#include "ab_media/v7/media_package.h"
#include "json/json.h"
#include "media_common/room_view.h"
#include "media_common/model_quality_participant.h"
#include "media_common/nodes.h"
#include "media_insights/fixtures.h"
#include "proto/attestation_specification.h"
#include "proto/codec.h"
#include "support/archive.h"
#include "templates/embedded.h"

namespace tamric::ab_media::v0 {
namespace ab_media_v0_compile_test {
namespace {

using namespace media_common::test;
using media_insights::test::compute_payload;
using media_insights::test::Members;

using Ids = std::vector<std::string>;

// "AA==" is a single zero byte: an attestation specification of length 0.
const std::string kDriverSpec = R"({"id":"driver","attestationProtoBase64":"AA==","workerProtocol":1})";
// Both specifications carry the same bytes, since these tests look at which specification a node
// refers to and not at what it holds. The id and the worker protocol set them apart.
const std::string kPythonSpec = R"({"id":"python","attestationProtoBase64":"AA==","workerProtocol":2})";
// These members turn the shared fixture's payload into one that compiles: both specifications
// decode, and one observer gives that role a participant element to check. The other participants
// come from the fixture itself.
const Members kValid = {{"observerEmails", R"(["obs@x"])"},
                        {"driverEnclaveSpecification", kDriverSpec},
                        {"pythonEnclaveSpecification", kPythonSpec}};

// The caller's changes are appended after the defaults, so a member named in both places appears
// twice in the list, and the tests rely on the later entry taking effect. For example, a case that
// passes its own driverEnclaveSpecification replaces the valid one from kValid. A payload that
// cannot be read marks the test as failed and gives a default record, because a fatal assertion
// cannot be used in a function that returns a value.
AbMediaComputeV0 payload(const Members& changes = {}) {
  Members all = kValid;
  all.insert(all.end(), changes.begin(), changes.end());
  auto compute = json::from_str<AbMediaComputeV0>(compute_payload(all));
  if (!compute.has_value()) ADD_FAILURE() << compute.error().display();
  return compute.has_value() ? *compute : AbMediaComputeV0{};
}

// Keeps the result unopened, so the same path serves the tests that want a room and those that
// want the error. The unqualified call finds the compile function of the enclosing version
// namespace.
Result<proto::DataRoom> compile_room(const Ids& features, const Members& changes = {}) {
  return compile(payload(changes), features, {});
}

// For tests that expect success. A failed compile is recorded with its message, and the empty room
// returned instead lets the test run on, so further mismatches after that message follow from the
// first failure.
proto::DataRoom compiled(const Ids& features, const Members& changes = {}) {
  auto room = compile_room(features, changes);
  if (!room.has_value()) ADD_FAILURE() << room.error().message;
  return room.has_value() ? *room : proto::DataRoom{};
}

// For tests that expect a refusal. A room that compiles gives "(no error)", which matches none of
// the expected messages and so shows up as a plain text difference.
std::string error_of(const Ids& features, const Members& changes) {
  auto room = compile_room(features, changes);
  return room.has_value() ? "(no error)" : room.error().message;
}

// Joins the lists in the order given and keeps repeats, because the comparisons below are on exact
// sequences: an element in the wrong place or present twice must make them fail.
Ids concat(std::initializer_list<Ids> parts) {
  Ids out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// A Python node preceded by its script element.
Ids scripted(std::initializer_list<std::string> nodes) {
  Ids out;
  for (const auto& node : nodes) {
    // The script element comes right before the node that runs it, so compute_overlap gives
    // compute_overlap_script.py and then compute_overlap. The ingestion nodes name their script
    // without the ".py" ending, which is why kDataPhase spells them out and does not use this
    // helper.
    out.push_back(node + "_script.py");
    out.push_back(node);
  }
  return out;
}

// The elements that stand at the front of a v0 room whatever the feature flags are. The order is
// part of what is tested: the validation of the audiences follows its leaf directly, the other
// leaves come after it, and the ingestion nodes come once all the leaves are there.
const Ids kDataPhase = {"config.json", "pv_media_dcr", "attestation_specification-driver",
                        "attestation_specification-python", "audiences", "__validation_script",
                        "__validation_check", "audiences_validation_config", "audiences_validation",
                        "audiences_validation_log", "audiences_validation_report", "audiences_validation_check",
                        "matching", "segments", "demographics", "embeddings", "audiences.json",
                        "ingest_demographics_script", "ingest_demographics", "ingest_segments_script",
                        "ingest_segments", "ingest_embeddings_script", "ingest_embeddings",
                        "ingest_audiences_script", "ingest_audiences", "ingest_matching_script", "ingest_matching",
                        "ingest_audiences_report"};
// Four nodes, eight elements with their scripts. They are in the room even with no feature set, so
// each expected sequence in the tests below starts its computation part with this list.
const Ids kBase = scripted({"compute_relevant_users", "compute_overlap", "compute_overlap_statistics",
                            "get_data_attributes"});
// Nine nodes that the lookalike flag adds right after the base nodes. The scoring for model
// evaluation is among them even when the evaluation flag is off; that flag adds just the report
// node that reads its output.
const Ids kLookalike =
    scripted({"prepare_user_data", "score_users", "score_users_for_model_evaluation",
              "estimate_audience_size_for_advertiser_lal", "estimate_audience_size_for_publisher_lal",
              "get_lookalike_audience_statistics_id", "get_audience_user_list_for_publisher_lal",
              "create_audience_user_list_lal", "run_create_audience_user_list_lal"});
// Two parameter elements and then seven scripted nodes, sixteen ids in all. Remarketing,
// rule-based audiences and lookalike audiences each bring in this whole list, and it appears once
// however many of the three are set.
const Ids kAudiences = concat(
    {{"generate_audience.json", "lal_audience.json"},
     scripted({"get_audiences_for_advertiser", "get_audiences_for_publisher", "get_audience_user_list_for_publisher",
               "create_audience_user_list", "run_create_audience_user_list", "estimate_audience_size_for_advertiser",
               "estimate_audience_size_for_publisher"})});
// The two advertiser downloads are separate lists because they land in different places: this one
// directly after the lookalike nodes, the other one after the audience nodes. Each needs the
// download flag together with a flag that builds its group.
const Ids kAdvertiserLalDownload = scripted({"get_audience_user_list_for_advertiser_lal"});
const Ids kAdvertiserDownload = scripted({"get_audience_user_list_for_advertiser"});
// Kept apart from the other lists because the debug copies are put in front of it: the
// authentication method stays the last of the nodes in a room with or without debug mode.
const Ids kEnd = {"authentication_method"};

// The Python nodes of a room in the order they were added.
Ids python_nodes(const Ids& ids) {
  Ids out;
  for (const auto& id : ids) {
    // Two spellings of a script element lead back to the node's name. "_script" has 7 characters,
    // so ingest_audiences_script gives ingest_audiences, and "_script.py" has 10. The ingest_
    // prefix keeps __validation_script out, and ingest_audiences_report has no script element, so
    // neither of them is counted as a Python node.
    if (id.starts_with("ingest_") && id.ends_with("_script")) out.push_back(id.substr(0, id.size() - 7));
    if (id.ends_with("_script.py")) out.push_back(id.substr(0, id.size() - 10));
  }
  return out;
}

// Compares the whole list of node ids, so an added, lost or moved element fails. Flags are matched
// exactly: a lower-case name or one with a trailing space changes nothing, and a repeated flag
// counts once. The download flag alone and the model evaluation flag alone also leave the base
// room as it is, since each depends on nodes that another flag builds.
TEST(AbMediaV0Compile, ElementSequencesFollowTheFeatureFlags) {
  // Each case names just the part between the data phase and the authentication method, because
  // the loop adds those two to every expected list.
  const struct {
    Ids features;
    Ids computation;
  } cases[] = {
      {{}, kBase},
      {{"ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD"}, kBase},
      {{"ENABLE_MODEL_PERFORMANCE_EVALUATION"}, kBase},
      {{"enable_insights", "ENABLE_INSIGHTS "}, kBase},
      {{"ENABLE_INSIGHTS", "ENABLE_INSIGHTS"}, concat({kBase, scripted({"compute_insights"})})},
      {{"ENABLE_REMARKETING"}, concat({kBase, kAudiences})},
      {{"ENABLE_RULE_BASED_AUDIENCES", "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD"},
       concat({kBase, kAudiences, kAdvertiserDownload})},
      {{"ENABLE_LOOKALIKE_AUDIENCES"}, concat({kBase, kLookalike, kAudiences})},
      {{"ENABLE_LOOKALIKE_AUDIENCES", "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD"},
       concat({kBase, kLookalike, kAdvertiserLalDownload, kAudiences, kAdvertiserDownload})},
      {{"ENABLE_MODEL_PERFORMANCE_EVALUATION", "ENABLE_INSIGHTS", "ENABLE_LOOKALIKE_AUDIENCES"},
       concat({kBase, kLookalike, scripted({"compute_insights"}), kAudiences,
               scripted({"retrieve_model_quality_report"})})},
  };
  for (const auto& c : cases) {
    const Ids graph = concat({kDataPhase, c.computation});
    EXPECT_EQ(node_ids_of(compiled(c.features)), concat({graph, kEnd})) << ::testing::PrintToString(c.features);

    // Debug mode adds a log and a timer report node per Python node, after
    // every other node.
    Ids with_debug = c.features;
    // The flag goes on a copy of the case's features, so the same case is checked twice, without
    // and with debug mode, and the second expected list differs from the first by the diagnostics
    // alone.
    with_debug.push_back("ENABLE_DEBUG_MODE");
    Ids diagnostics;
    // The expected copies are derived from the expected graph and not from the compiled room, so a
    // node missing from the room still shows. With no features there are five ingestion nodes and
    // four base nodes, which makes nine nodes and eighteen diagnostics.
    for (const auto& node : python_nodes(graph)) {
      diagnostics.push_back(node + "_log");
      diagnostics.push_back(node + "_timer_report");
    }
    EXPECT_EQ(node_ids_of(compiled(with_debug)), concat({graph, diagnostics, kEnd}));
  }
}

// A mount is written here as the file name under /input, then "<-", then the element it comes
// from. The order of the mounts is compared as well as their content, and the script is the first
// mount of each Python node.
TEST(AbMediaV0Compile, MountsAndDependencies) {
  const std::string package = "pv_media_dcr.tar.gz<-pv_media_dcr";
  // Remarketing and rule-based audiences are left out on purpose, since either of them gives the
  // lookalike downloads one more mount. The loop further down adds each of the two in turn and
  // checks that mount.
  const Ids all = {"ENABLE_LOOKALIKE_AUDIENCES", "ENABLE_INSIGHTS", "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD",
                   "ENABLE_MODEL_PERFORMANCE_EVALUATION"};
  const auto room = compiled(all);
  const struct {
    std::string node;
    Ids mounts;
  } cases[] = {
      {"ingest_audiences", {"ingest.py<-ingest_audiences_script", "audiences<-audiences_validation", package,
                            "config.json<-config.json"}},
      {"ingest_segments", {"ingest.py<-ingest_segments_script", "segments<-segments", package,
                           "config.json<-config.json"}},
      {"ingest_matching", {"ingest.py<-ingest_matching_script", "ingest_audiences<-ingest_audiences",
                           "matching<-matching", package, "config.json<-config.json"}},
      {"compute_relevant_users", {"run.py<-compute_relevant_users_script.py", "ingest_embeddings<-ingest_embeddings",
                                  "ingest_segments<-ingest_segments", "ingest_matching<-ingest_matching", package}},
      {"get_audiences_for_publisher", {"view.py<-get_audiences_for_publisher_script.py",
                                       "audiences.json<-audiences.json", "config.json<-config.json", package}},
      {"create_audience_user_list",
       {"run.py<-create_audience_user_list_script.py", "compute_overlap<-compute_overlap",
        "ingest_matching<-ingest_matching", "ingest_demographics<-ingest_demographics",
        "ingest_segments<-ingest_segments", "ingest_embeddings<-ingest_embeddings", package,
        "generate_audience.json<-generate_audience.json", "compute_relevant_users<-compute_relevant_users",
        "config.json<-config.json"}},
      {"run_create_audience_user_list_lal", {"run.py<-run_create_audience_user_list_lal_script.py",
                                             "create_audience_user_list_lal<-create_audience_user_list_lal"}},
      {"retrieve_model_quality_report", {"run.py<-retrieve_model_quality_report_script.py",
                                         "score_users_for_model_evaluation<-score_users_for_model_evaluation",
                                         package}},
      // Without remarketing or rule-based audiences the lookalike downloads
      // do not wait for the overlap.
      {"get_audience_user_list_for_advertiser_lal",
       {"run.py<-get_audience_user_list_for_advertiser_lal_script.py", "audiences.json<-audiences.json",
        "lal_audience.json<-lal_audience.json", "create_audience_user_list_lal<-create_audience_user_list_lal",
        package, "config.json<-config.json"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mounts_of(room, c.node), c.mounts) << c.node;
    const auto task = task_of(room, c.node);
    // The command is worked out from the first mount, which is the script.
    // "ingest.py<-ingest_audiences_script" is cut before the arrow and gives "/input/ingest.py",
    // so a script mounted under one name and started under another fails here.
    EXPECT_EQ(task.command, (Ids{"python3", "/input/" + c.mounts.front().substr(0, c.mounts.front().find("<-"))}));
    EXPECT_EQ(task.output_path, "/output");
    EXPECT_FALSE(task.include_logs_on_error || task.include_logs_on_success) << c.node;
  }
  // There are five dependencies against four mounts. The extra one, audiences_validation_check, is
  // waited for without its output being mounted, so the ingestion depends on the check although
  // its script reads nothing from it. Deriving the dependencies from the mounts alone would lose
  // this link.
  EXPECT_EQ(branch_of(room, "ingest_audiences").dependencies,
            (Ids{"ingest_audiences_script", "audiences_validation", "pv_media_dcr", "config.json",
                 "audiences_validation_check"}));
  // Dependencies stand in a fixed order with the script first and the package and the
  // configuration last. The node waits for the audience user list that create_audience_user_list
  // makes, and not for the trigger node of a similar name.
  EXPECT_EQ(branch_of(room, "estimate_audience_size_for_advertiser").dependencies,
            (Ids{"estimate_audience_size_for_advertiser_script.py", "create_audience_user_list", "audiences.json",
                 "generate_audience.json", "pv_media_dcr", "config.json"}));

  // Either flag alone is enough to add the overlap, so the two are tried one at a time; a room
  // with both set would not show that.
  for (const std::string flag : {"ENABLE_REMARKETING", "ENABLE_RULE_BASED_AUDIENCES"}) {
    const auto with_overlap = compiled({"ENABLE_LOOKALIKE_AUDIENCES", "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD", flag});
    for (const std::string node :
         {"get_audience_user_list_for_publisher_lal", "get_audience_user_list_for_advertiser_lal"}) {
      const auto mounts = mounts_of(with_overlap, node);
      // The table above lists six mounts for the advertiser download, and the overlap makes seven.
      // It is appended at the end, after the configuration, so the places of the other mounts do
      // not change.
      ASSERT_EQ(mounts.size(), 7u) << node;
      EXPECT_EQ(mounts.back(), "compute_overlap<-compute_overlap");
    }
  }

  // The report copy keeps its logs whatever the debug mode says; Python
  // nodes follow it.
  const auto report = task_of(room, "ingest_audiences_report");
  // The report is copied by a plain cp with no fallback, unlike the debug copies below, so an
  // ingestion that leaves no report.json makes this node fail. The node mounts its source as
  // "upstream".
  EXPECT_EQ(report.command, (Ids{"cp", "/input/upstream/report.json", "/output/report.json"}));
  EXPECT_EQ(mounts_of(room, "ingest_audiences_report"), Ids{"upstream<-ingest_audiences"});
  EXPECT_TRUE(report.include_logs_on_error && report.include_logs_on_success);
  // The copy runs no Python, yet it still refers to the Python attestation specification, so that
  // element is needed by more than the scripted nodes.
  EXPECT_EQ(branch_of(room, "ingest_audiences_report").attestation_specification_id,
            "attestation_specification-python");
  const auto debug = compiled({"ENABLE_DEBUG_MODE"});
  // The log flags of a Python node are on with debug mode, while the loop above saw them off in a
  // room without it.
  EXPECT_TRUE(task_of(debug, "compute_overlap").include_logs_on_success);
  const auto log = task_of(debug, "compute_overlap_log");
  // The shell form lets the copy succeed when there is no log: the error text is thrown away and
  // "|| :" makes the exit status zero. With a bare cp, a node that wrote no log would make its log
  // node fail.
  EXPECT_EQ(log.command, (Ids{"sh", "-c", "cp /input/upstream/container.log /output/ 2> /dev/null || :"}));
  EXPECT_EQ(branch_of(debug, "compute_overlap_timer_report").dependencies, Ids{"compute_overlap"});
}

// Script, archive and configuration contents are compared as whole texts. The configuration is
// written in a fixed member order with its switches as booleans, so a reordered member fails even
// if the JSON means the same.
TEST(AbMediaV0Compile, ScriptsArchiveAndConfiguration) {
  const auto room = compiled({"ENABLE_LOOKALIKE_AUDIENCES", "ENABLE_INSIGHTS", "ENABLE_MODEL_PERFORMANCE_EVALUATION"},
                             {{"modelEvaluation", R"({"preScopeMerge":["ROC_CURVE"],"postScopeMerge":[]})"}});
  EXPECT_EQ(content_of(room, "pv_media_dcr"), support::archive("ab_media_v0"));
  // The triggers write nothing, so they carry no package prologue.
  const std::string trigger(templates::get("ab_media/v0/run_create_audience_user_list.py"));
  EXPECT_EQ(content_of(room, "run_create_audience_user_list_script.py"), trigger);
  // Both triggers run the same script text. What sets them apart is the mount each one gets, the
  // plain or the lookalike user list, and not the code.
  EXPECT_EQ(content_of(room, "run_create_audience_user_list_lal_script.py"), trigger);
  // The script is the template put together with an import header, and the header differs from
  // node to node: this one has V6 and the demographics ingestion below has V3. Moving a node to
  // another header changes the bytes of its script element and so the room.
  EXPECT_EQ(content_of(room, "get_audiences_for_publisher_script.py"),
            package_script(ImportHeader::V6, "ab_media/v0/get_audiences_for_publisher.py"));
  EXPECT_EQ(content_of(room, "ingest_demographics_script"),
            package_script(ImportHeader::V3, "ab_media/v0/ingest_demographics.py"));
  // The model evaluation settings come from the payload and are copied in as they are; the
  // evaluation flag has no switch of its own in this file. The remaining members follow the
  // feature list, so insights and lookalike audiences are true here and the others false.
  EXPECT_EQ(content_of(room, "config.json"),
            R"({"modelEvaluation":{"preScopeMerge":["ROC_CURVE"],"postScopeMerge":[]},"enableDebugMode":false,)"
            R"("enableRemarketing":false,"enableInsights":true,"enableLookalikeAudiences":true,)"
            R"("enableHideAbsoluteAudienceSizes":false,"enableRuleBasedAudiences":false})");
  // Without settings in the payload, modelEvaluation is written as null and not left out. The two
  // flags set here show up as the last two switches, each in its own place.
  EXPECT_EQ(
      content_of(compiled({"ENABLE_HIDE_ABSOLUTE_AUDIENCE_SIZES", "ENABLE_RULE_BASED_AUDIENCES"}), "config.json"),
      R"({"modelEvaluation":null,"enableDebugMode":false,"enableRemarketing":false,"enableInsights":false,)"
      R"("enableLookalikeAudiences":false,"enableHideAbsoluteAudienceSizes":true,"enableRuleBasedAudiences":true})");
}

// Many flags at once, with a data partner, so that as many branches as possible take part in the
// comparison between v0 and v1.
TEST(AbMediaV0Compile, V1CompilesToTheSameRoom) {
  const Ids all = {"ENABLE_LOOKALIKE_AUDIENCES", "ENABLE_INSIGHTS",   "ENABLE_REMARKETING",
                   "ENABLE_DEBUG_MODE",          "ENABLE_DATA_PARTNER", "ENABLE_MODEL_PERFORMANCE_EVALUATION",
                   "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD"};
  const Members partners = {{"dataPartnerEmails", R"(["dp@x"])"}};
  // The v1 record is built from the v0 one, so both compilers get the same member values and a
  // difference in the rooms can come only from the compilers.
  const AbMediaComputeV1 v1_payload{payload(partners)};
  auto v1_room = v1::compile(v1_payload, all, {});
  ASSERT_TRUE(v1_room.has_value()) << v1_room.error().message;
  // Comparing the encoded bytes covers all that is sent for a room, including the order of
  // elements and grants, in one step.
  EXPECT_EQ(proto::encode_length_delimited(*v1_room), proto::encode_length_delimited(compiled(all, partners)));
  EXPECT_EQ(v1::media_package_archive(), media_package_archive());
}

TEST(AbMediaV0Compile, DataLeavesRateLimitsAndValidation) {
  const auto plain = compiled({});
  // A window of zero seconds and zero executions is still a window. The test would catch code that
  // takes zero to mean that no limit was given.
  const auto limited =
      compiled({"ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET"},
               {{"rateLimitPublishDataWindowSeconds", "0"}, {"rateLimitPublishDataNumPerWindow", "0"}});
  // Rate limiting changes the leaves themselves and adds no element, so both rooms list the same
  // ids in the same order.
  EXPECT_EQ(node_ids_of(plain), node_ids_of(limited));
  for (const std::string leaf : {"audiences", "matching", "segments", "demographics", "embeddings", "audiences.json"}) {
    const auto& leaf_node = std::get<proto::ComputeNodeLeaf>(*node_of(plain, leaf).node);
    // The audiences and the matching table must be provided. The other leaves may stay empty, and
    // that includes audiences.json.
    EXPECT_EQ(leaf_node.is_required, leaf == "audiences" || leaf == "matching") << leaf;
    EXPECT_FALSE(node_of(plain, leaf).rate_limiting.has_value());
    const auto& limit = node_of(limited, leaf).rate_limiting;
    // The limit covers the five published data sets. The audiences.json leaf is left without one
    // even when the flag is on.
    EXPECT_EQ(limit.has_value(), leaf != "audiences.json") << leaf;
    if (limit) {
      // The limit is held in a variant, and reading it as a window throws if another kind was
      // stored, so this line checks the kind before the two numbers are compared.
      const auto& window = std::get<proto::WindowRateLimitingConfig>(*limit->method);
      EXPECT_EQ(window.time_window_seconds, 0u);
      EXPECT_EQ(window.num_max_executions, 0u);
    }
  }
  for (const std::string parameter : {"generate_audience.json", "lal_audience.json"}) {
    const auto room = compiled({"ENABLE_REMARKETING"});
    // Unlike the optional leaves, both audience parameters are required. They are read as
    // parameter nodes, so a leaf in their place would throw here.
    EXPECT_TRUE(std::get<proto::ComputeNodeParameter>(*node_of(room, parameter).node).is_required);
  }
  // A hashed matching id is validated as a digest whatever the format says.
  const auto hashed = compiled({}, {{"matchingIdFormat", R"("EMAIL")"}, {"hashMatchingIdWith", R"("SHA256_HEX")"}});
  // The payload says EMAIL and also names a hashing algorithm, and the hash wins. The plain room
  // is searched for the same word below, which shows that the word comes from the hashing member
  // and is not a fixed part of the configuration.
  const std::string config = content_of(hashed, "audiences_validation_config");
  EXPECT_NE(config.find("HASH_SHA256_HEX"), std::string::npos) << config;
  EXPECT_EQ(content_of(plain, "audiences_validation_config").find("HASH_SHA256_HEX"), std::string::npos);
}

TEST(AbMediaV0Compile, AttestationSpecifications) {
  // Builds a specification around the given base64 text. The id and the protocol are filler, as
  // these cases fail, or are meant to fail, on the bytes.
  auto spec = [](const std::string& base64) {
    return R"({"id":"x","attestationProtoBase64":")" + base64 + R"(","workerProtocol":1})";
  };
  const std::string prefix = "Failed to decode attestation specification: ";
  // The two stages fail with different texts. "AAA!" has a byte outside the alphabet at offset 3,
  // and "A" holds just 6 bits, too few for a byte, so both stop in the base64 step. The empty text
  // is valid base64 for no bytes and fails afterwards, since the decoder finds no length; "AA=="
  // passes because its one zero byte is that length.
  const struct {
    Members changes;
    std::string expected;  // the whole message, or "protobuf" for the decoder's own
  } cases[] = {
      {{{"driverEnclaveSpecification", spec("AAA!")}}, prefix + "Invalid byte 33, offset 3."},
      {{{"pythonEnclaveSpecification", spec("A")}}, prefix + "Encoded text cannot have a 6-bit remainder."},
      {{{"driverEnclaveSpecification", spec("")}}, "protobuf"},
      // Both bad: the driver's error is reported.
      {{{"driverEnclaveSpecification", spec("")}, {"pythonEnclaveSpecification", spec("%%%")}}, "protobuf"},
      // A bad specification wins over bad participant lists.
      {{{"pythonEnclaveSpecification", spec("AAA!")}, {"advertiserEmails", "[]"}},
       prefix + "Invalid byte 33, offset 3."},
  };
  for (const auto& c : cases) {
    // In the case with two bad specifications, the Python one would fail in the base64 step and
    // carry the prefix. Getting the Protobuf message instead shows that the driver's specification
    // is decoded first.
    const std::string message = error_of({}, c.changes);
    if (c.expected == "protobuf") {
      // Only the start is compared for the decoder's own errors, so the test does not depend on
      // the wording of the detail that follows.
      EXPECT_TRUE(message.starts_with("failed to decode Protobuf message: ")) << message;
    } else {
      EXPECT_EQ(message, c.expected);
    }
  }
  // A length of zero decodes to a specification with nothing set, which equals a default one. This
  // is the valid neighbour of the empty text refused above.
  const auto room = compiled({});
  EXPECT_EQ(std::get<proto::AttestationSpecification>(*find(room, "attestation_specification-driver")->element),
            proto::AttestationSpecification{});
}

// The checks stop at the first failure, so the order decides which message a room with several
// faults gets: the main advertiser is looked up in the advertiser list, then the main publisher in
// the publisher list, then shared addresses are searched, and last the data partner list must
// exist. Addresses are compared with their case, and lists are printed in quoted, escaped form.
TEST(AbMediaV0Compile, ParticipantChecksInOrder) {
  // Several cases break two rules at once to pin the order. With both lists empty the advertiser
  // is named. In the case with o1 and o2, publishers and observers are compared before observers
  // and agencies; the first publisher address that is shared is o1, whereas the later pair would
  // have named o2.
  const struct {
    Ids features;
    Members changes;
    std::string message;
  } cases[] = {
      {{},
       {{"advertiserEmails", "[]"}, {"publisherEmails", "[]"}},
       "User adv@x is set as the main advertiser, however is not listed in the advertiser list []"},
      {{},
       {{"advertiserEmails", R"(["a\"b", "c\\d"])"}},
       R"(User adv@x is set as the main advertiser, however is not listed in the advertiser list ["a\"b", "c\\d"])"},
      {{},
       {{"publisherEmails", R"(["Pub@x"])"}, {"observerEmails", R"(["adv@x"])"}},
       R"(User pub@x is set as the main publisher, however is not listed in the publisher list ["Pub@x"])"},
      {{},
       {{"mainPublisherEmail", R"("adv@x")"}, {"publisherEmails", R"(["adv@x"])"}},
       "User adv@x cannot have multiple roles"},
      // Of several shared addresses, the first pair in role order names the
      // first shared address of its first list.
      {{},
       {{"observerEmails", R"(["o2", "o1"])"},
        {"agencyEmails", R"(["o1", "o2"])"},
        {"publisherEmails", R"(["pub@x", "o1"])"}},
       "User o1 cannot have multiple roles"},
      {{},
       {{"observerEmails", R"(["z", "y"])"}, {"agencyEmails", R"(["y", "z"])"}},
       "User z cannot have multiple roles"},
      {{"ENABLE_DATA_PARTNER"}, {{"agencyEmails", R"(["adv@x"])"}}, "User adv@x cannot have multiple roles"},
      {{"ENABLE_DATA_PARTNER"}, {}, "Data partner emails not provided"},
      {{"ENABLE_DATA_PARTNER"}, {{"dataPartnerEmails", "null"}}, "Data partner emails not provided"},
  };
  // With the data partner flag set but no list, an address shared by advertiser and agency is
  // reported before the missing list. This is why the case with the shared address expects the
  // roles message.
  for (const auto& c : cases) EXPECT_EQ(error_of(c.features, c.changes), c.message);
}

TEST(AbMediaV0Compile, ParticipantElements) {
  // Picks the participant elements by the prefix of their id and keeps their order, so each
  // expected list fixes the order of the roles: advertisers, publishers, observers, agencies, data
  // partners, and then the model quality participant.
  const auto user_ids = [](const proto::DataRoom& room) {
    Ids ids;
    for (const auto& id : ids_of(room)) {
      if (id.starts_with("permission_")) ids.push_back(id);
    }
    return ids;
  };
  // The id is put together from the constant, so the expected lists follow a change of the
  // address; the last line of this test pins the value itself.
  const std::string quality = "permission_parvel_" + std::string(media_common::MODEL_QUALITY_PARTICIPANT_EMAIL);
  // An empty data partner list is accepted and adds no element, while a null list is refused in
  // the test before this one. The model quality participant needs both the evaluation and the
  // lookalike flag in v0; with the evaluation flag alone it is absent.
  const struct {
    Ids features;
    Members changes;
    Ids ids;
  } cases[] = {
      {{}, {}, {"permission_advertiser_adv@x", "permission_publisher_pub@x", "permission_observer_obs@x",
                "permission_agency_agency@x"}},
      // Repeats stay; a data partner may also be a publisher; without the
      // flag the partner list is ignored.
      {{"ENABLE_DATA_PARTNER"},
       {{"publisherEmails", R"(["pub@x","pub@x"])"}, {"dataPartnerEmails", R"(["pub@x","dp@x"])"}},
       {"permission_advertiser_adv@x", "permission_publisher_pub@x", "permission_publisher_pub@x",
        "permission_observer_obs@x", "permission_agency_agency@x", "permission_data_partner_pub@x",
        "permission_data_partner_dp@x"}},
      {{"ENABLE_DATA_PARTNER"}, {{"dataPartnerEmails", "[]"}},
       {"permission_advertiser_adv@x", "permission_publisher_pub@x", "permission_observer_obs@x",
        "permission_agency_agency@x"}},
      {{}, {{"dataPartnerEmails", R"(["dp@x"])"}},
       {"permission_advertiser_adv@x", "permission_publisher_pub@x", "permission_observer_obs@x",
        "permission_agency_agency@x"}},
      {{"ENABLE_MODEL_PERFORMANCE_EVALUATION"}, {},
       {"permission_advertiser_adv@x", "permission_publisher_pub@x", "permission_observer_obs@x",
        "permission_agency_agency@x"}},
      {{"ENABLE_MODEL_PERFORMANCE_EVALUATION", "ENABLE_LOOKALIKE_AUDIENCES"}, {},
       {"permission_advertiser_adv@x", "permission_publisher_pub@x", "permission_observer_obs@x",
        "permission_agency_agency@x", quality}},
  };
  for (const auto& c : cases) {
    const auto room = compiled(c.features, c.changes);
    EXPECT_EQ(user_ids(room), c.ids) << ::testing::PrintToString(c.features);
    EXPECT_EQ(room.id, "room-1");
    EXPECT_EQ(room.name, "Room");
    // The description repeats the name of the room, as the payload's single name fills both.
    EXPECT_EQ(room.description, "Room");
  }
  EXPECT_EQ(media_common::MODEL_QUALITY_PARTICIPANT_EMAIL, "model-quality@example.invalid");
}

// Grants are compared as ordered lists, so a reordered grant fails as well. A base set is shared
// by most roles, and the feature flags then add or move groups of grants between them.
TEST(AbMediaV0Compile, GrantsOfEachRole) {
  // Shared by advertisers, publishers and agencies. Observers are written out in full below
  // because they lack "update status", which sits in the middle of this list.
  const Ids base_head = {"retrieve data room", "update status", "retrieve published datasets",
                         "execute compute_overlap_statistics", "retrieve compute_overlap_statistics"};
  const Ids publisher_leaves = {"leaf matching", "leaf segments", "leaf demographics", "leaf embeddings"};
  // This group follows whoever provides the audiences: the advertiser in a plain room, the data
  // partner once the room has partners. Keeping it in one list shows that the leaf and its reports
  // move together.
  const Ids audiences_group = {"execute ingest_audiences_report", "retrieve ingest_audiences_report",
                               "execute audiences_validation_report", "retrieve audiences_validation_report",
                               "leaf audiences"};
  const auto room = compiled({});
  EXPECT_EQ(permissions_of(room, "permission_advertiser_adv@x"),
            concat({base_head, {"audit log"}, audiences_group}));
  // The publisher may write four leaves but not the audiences, and holds the development grant
  // even with no feature set. The advertiser in the same room does not have it.
  EXPECT_EQ(permissions_of(room, "permission_publisher_pub@x"),
            concat({base_head, publisher_leaves, {"audit log", "development"}}));
  EXPECT_EQ(permissions_of(room, "permission_observer_obs@x"),
            (Ids{"retrieve data room", "retrieve published datasets", "execute compute_overlap_statistics",
                 "retrieve compute_overlap_statistics", "audit log"}));
  EXPECT_EQ(permissions_of(room, "permission_agency_agency@x"), concat({base_head, {"audit log"}}));

  // Data partners own the audiences data set when the room has them; they
  // may run the insights and the advertiser's audience list but not read
  // them.
  const auto partners = compiled({"ENABLE_DATA_PARTNER", "ENABLE_INSIGHTS", "ENABLE_REMARKETING"},
                                 {{"dataPartnerEmails", R"(["dp@x"])"}});
  // The last two grants are "execute" with no matching "retrieve". The full list is compared, so
  // an added retrieve grant, which would let partners read those results, makes the test fail.
  EXPECT_EQ(permissions_of(partners, "permission_data_partner_dp@x"),
            (Ids{"retrieve data room", "retrieve published datasets", "execute compute_overlap_statistics",
                 "retrieve compute_overlap_statistics", "audit log", "execute ingest_audiences_report",
                 "retrieve ingest_audiences_report", "execute audiences_validation_report",
                 "retrieve audiences_validation_report", "leaf audiences", "execute compute_insights",
                 "execute get_audiences_for_advertiser"}));
  // The advertiser's list no longer holds the audiences group, though it keeps the audiences.json
  // leaf. Here both the execute and the retrieve grant are present for the insights and the
  // advertiser's audiences.
  EXPECT_EQ(permissions_of(partners, "permission_advertiser_adv@x"),
            concat({base_head,
                    {"audit log", "execute compute_insights", "retrieve compute_insights",
                     "execute get_audiences_for_advertiser", "retrieve get_audiences_for_advertiser",
                     "leaf audiences.json", "execute run_create_audience_user_list",
                     "retrieve run_create_audience_user_list", "execute estimate_audience_size_for_advertiser",
                     "retrieve estimate_audience_size_for_advertiser", "execute get_data_attributes",
                     "retrieve get_data_attributes"}}));

  // Lookalike audiences with downloads, model evaluation and debug mode.
  const auto all = compiled({"ENABLE_LOOKALIKE_AUDIENCES", "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD",
                             "ENABLE_MODEL_PERFORMANCE_EVALUATION", "ENABLE_DEBUG_MODE"});
  // The agency is used because it gathers the grants of all the flags in this room: debug copies,
  // downloads, lookalike and plain audiences, and the model quality report.
  const auto agency = permissions_of(all, "permission_agency_agency@x");
  const Ids python = python_nodes(node_ids_of(all));
  // Four grants stand in front for each Python node: execute and retrieve for its log, then the
  // same for its timer report. This room has 28 such nodes, so the first 112 grants belong to the
  // copies. The fatal check keeps the indexing and the cut below inside the list.
  ASSERT_GE(agency.size(), 4 * python.size());
  EXPECT_EQ(agency[0], "execute " + python.front() + "_log");
  EXPECT_EQ(agency[3], "retrieve " + python.front() + "_timer_report");
  const Ids agency_rest(agency.begin() + static_cast<std::ptrdiff_t>(4 * python.size()), agency.end());
  // The room and published data set grants appear twice, once in the base set and once at the end
  // with the model quality report. The repeat is expected, so removing duplicates from the grants
  // would break this comparison.
  EXPECT_EQ(agency_rest,
            concat({base_head,
                    {"audit log", "development", "execute run_create_audience_user_list_lal",
                     "retrieve run_create_audience_user_list_lal", "execute estimate_audience_size_for_advertiser_lal",
                     "retrieve estimate_audience_size_for_advertiser_lal",
                     "execute get_lookalike_audience_statistics_id", "retrieve get_lookalike_audience_statistics_id",
                     "execute get_audience_user_list_for_advertiser_lal",
                     "retrieve get_audience_user_list_for_advertiser_lal", "execute get_audiences_for_advertiser",
                     "retrieve get_audiences_for_advertiser", "leaf audiences.json",
                     "execute run_create_audience_user_list", "retrieve run_create_audience_user_list",
                     "execute estimate_audience_size_for_advertiser", "retrieve estimate_audience_size_for_advertiser",
                     "execute get_data_attributes", "retrieve get_data_attributes",
                     "execute get_audience_user_list_for_advertiser", "retrieve get_audience_user_list_for_advertiser",
                     "execute retrieve_model_quality_report", "retrieve retrieve_model_quality_report",
                     "retrieve data room", "retrieve published datasets"}}));
  const std::string quality = "permission_parvel_" + std::string(media_common::MODEL_QUALITY_PARTICIPANT_EMAIL);
  const Ids quality_grants = {"execute retrieve_model_quality_report", "retrieve retrieve_model_quality_report",
                              "retrieve data room", "retrieve published datasets"};
  // The same four grants hold with debug mode on and off: the participant gets the report and what
  // is needed to reach it, and none of the debug copies.
  EXPECT_EQ(permissions_of(all, quality), quality_grants);
  // Without debug mode the report is for the model-quality participant only.
  const auto quiet = compiled({"ENABLE_LOOKALIKE_AUDIENCES", "ENABLE_MODEL_PERFORMANCE_EVALUATION"});
  EXPECT_EQ(permissions_of(quiet, quality), quality_grants);
  // The report node is in this room, so the absence of its name from the advertiser's grants is a
  // matter of permissions and not of a missing node.
  for (const auto& grant : permissions_of(quiet, "permission_advertiser_adv@x")) {
    EXPECT_EQ(grant.find("model_quality"), std::string::npos);
  }
}

// The room layer parses the JSON document, picks the compiler by tag and encodes the result, while
// the other side calls the v0 compiler directly. Equal bytes mean that the layer adds nothing of
// its own and that the two separate compilations agree.
TEST(AbMediaV0Compile, EqualInputsGiveEqualBytesThroughTheRoomLayer) {
  const std::string text = media_insights::test::room(
      media_insights::test::versioned("v0", compute_payload(kValid)),
      R"(["ENABLE_LOOKALIKE_AUDIENCES","ENABLE_INSIGHTS"])");
  auto bytes = data_room::compile_ab_media_dcr_serialized(text);
  ASSERT_TRUE(bytes.has_value()) << bytes.error().message;
  EXPECT_EQ(*bytes, proto::encode_length_delimited(compiled({"ENABLE_LOOKALIKE_AUDIENCES", "ENABLE_INSIGHTS"})));
}

}  // namespace
}  // namespace ab_media_v0_compile_test
}  // namespace tamric::ab_media::v0

// --- v3 rooms: the shared v2/v3 graph with validation v9 -----------------------------

namespace tamric::ab_media::v3 {
namespace ab_media_v3_compile_test {
namespace {

using namespace media_common::test;
using media_insights::test::compute_payload;
using media_insights::test::Members;
using Ids = std::vector<std::string>;

const std::string kDriverSpec = R"({"id":"driver","attestationProtoBase64":"AA==","workerProtocol":1})";
const std::string kPythonSpec = R"({"id":"python","attestationProtoBase64":"AA==","workerProtocol":2})";

// Works like the v0 helper of the same name but reads a v3 record. The other versions below are
// built from this one record, so their payloads are equal member by member.
AbMediaComputeV3 payload(const Members& changes = {}) {
  Members all = {{"observerEmails", R"(["obs@x"])"},
                 {"driverEnclaveSpecification", kDriverSpec},
                 {"pythonEnclaveSpecification", kPythonSpec}};
  all.insert(all.end(), changes.begin(), changes.end());
  auto compute = json::from_str<AbMediaComputeV3>(compute_payload(all));
  if (!compute.has_value()) ADD_FAILURE() << compute.error().display();
  return compute.has_value() ? *compute : AbMediaComputeV3{};
}

// Inside this namespace the unqualified call is the v3 compiler; the v2 and v4 to v7 compilers are
// called by their qualified names.
Result<proto::DataRoom> compile_room(const Ids& features, const Members& changes = {}) {
  return compile(payload(changes), features, {});
}

// Records a failed compile and returns an empty room, so a test goes on after the message and its
// later comparisons fail too.
proto::DataRoom compiled(const Ids& features, const Members& changes = {}) {
  auto room = compile_room(features, changes);
  if (!room.has_value()) ADD_FAILURE() << room.error().message;
  return room.has_value() ? *room : proto::DataRoom{};
}

Ids concat(std::initializer_list<Ids> parts) {
  Ids out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// A Python node: its script element, its activation script, the node.
Ids python(std::initializer_list<std::string> nodes) {
  Ids out;
  for (const auto& node : nodes) {
    // Each node gives three elements in this order, so compute_overlap gives
    // compute_overlap_script.py, compute_overlap_env_activation_script and compute_overlap. The
    // embeddings ingestion is the one node here whose script element has no ".py", hence the
    // special case.
    out.push_back(node + (node == "ingest_embeddings" ? "_script" : "_script.py"));
    out.push_back(node + "_env_activation_script");
    out.push_back(node);
  }
  return out;
}

// The compute nodes without the validation sub-graphs.
Ids graph_without_validation(const proto::DataRoom& room) {
  Ids out;
  for (const auto& id : node_ids_of(room)) {
    // The filter is a plain search in the id, so it drops the shared environment elements that
    // start with __validation as well as per-table ones such as audiences_validation_log. The
    // table leaves keep their place, which makes v2 and v3 rooms comparable although they validate
    // differently.
    if (id.find("_validation") == std::string::npos) out.push_back(id);
  }
  return out;
}

// Unlike in v0, the Python environment of the package is built in the room itself, and its
// elements come before the archive. The leaves appear side by side here only because the
// validation between them is filtered out.
const Ids kFront = {"config.json", "pv_media_dcr_python_env_creation_script", "pv_media_dcr_python_env_requirements",
                    "pv_media_dcr_python_env_create", "pv_media_dcr_python_env_report", "pv_media_dcr",
                    "attestation_specification-driver", "attestation_specification-python", "audiences", "matching",
                    "segments", "demographics", "embeddings", "audiences.json"};
// Five nodes, fifteen elements. The embeddings are the one data set that still has an ingestion
// node; the four validated tables are read straight from their validation nodes.
const Ids kBase = python({"ingest_embeddings", "compute_relevant_users", "compute_overlap",
                          "compute_overlap_statistics", "get_data_attributes"});
const Ids kLookalike = python({"prepare_user_data", "score_users", "score_users_for_model_evaluation",
                               "estimate_audience_size_for_advertiser_lal", "estimate_audience_size_for_publisher_lal",
                               "get_lookalike_audience_statistics_id", "get_audience_user_list_for_publisher_lal",
                               "create_audience_user_list_lal", "run_create_audience_user_list_lal"});
// Two parameters, which have no script, and seven nodes of three elements each: 23 ids.
const Ids kAudiences = concat(
    {{"generate_audience.json", "lal_audience.json"},
     python({"get_audiences_for_advertiser", "get_audiences_for_publisher", "get_audience_user_list_for_publisher",
             "create_audience_user_list", "run_create_audience_user_list", "estimate_audience_size_for_advertiser",
             "estimate_audience_size_for_publisher"})});
const Ids kEnd = {"authentication_method"};

// Checks the graph without validation as one exact sequence, then the debug copies, and at the end
// where the validations stand between the leaves.
TEST(AbMediaV3Compile, ElementSequencesFollowTheFeatureFlags) {
  // The download, evaluation and timer report flags add no node by themselves. In the case with
  // the most flags the order is lookalike nodes, the lookalike download, insights, audience nodes,
  // the plain download and the quality report, which is not the order in which the features are
  // listed.
  const struct {
    Ids features;
    Ids computation;
  } cases[] = {
      {{}, kBase},
      {{"ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD", "ENABLE_MODEL_PERFORMANCE_EVALUATION", "ENABLE_TIMER_REPORT"}, kBase},
      {{"ENABLE_INSIGHTS"}, concat({kBase, python({"compute_insights"})})},
      {{"ENABLE_REMARKETING"}, concat({kBase, kAudiences})},
      {{"ENABLE_RULE_BASED_AUDIENCES", "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD"},
       concat({kBase, kAudiences, python({"get_audience_user_list_for_advertiser"})})},
      {{"ENABLE_LOOKALIKE_AUDIENCES", "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD", "ENABLE_INSIGHTS",
        "ENABLE_MODEL_PERFORMANCE_EVALUATION"},
       concat({kBase, kLookalike, python({"get_audience_user_list_for_advertiser_lal", "compute_insights"}),
               kAudiences, python({"get_audience_user_list_for_advertiser", "retrieve_model_quality_report"})})},
  };
  for (const auto& c : cases) {
    const auto room = compiled(c.features);
    EXPECT_EQ(graph_without_validation(room), concat({kFront, c.computation, kEnd}))
        << ::testing::PrintToString(c.features);

    // Debug mode: a log and a timer report copy per Python node, in the
    // order the nodes were added, before the authentication method.
    Ids with_debug = c.features;
    with_debug.push_back("ENABLE_DEBUG_MODE");
    Ids copies;
    for (std::size_t i = 2; i < c.computation.size(); ++i) {
      // Finds a Python node by the two elements before it: a script whose name starts with the
      // node's name, and an activation script. Parameters such as generate_audience.json fail the
      // second test, and the scripts themselves are not preceded by an activation script. Starting
      // at index 2 keeps both look-backs inside the list.
      if (c.computation[i - 2].starts_with(c.computation[i]) && c.computation[i - 1].ends_with("_activation_script")) {
        copies.push_back(c.computation[i] + "_log");
        copies.push_back(c.computation[i] + "_timer_report");
      }
    }
    // The copies go between the computation and the authentication method, as in v0, so turning
    // debug mode on does not shift the nodes in front of them.
    EXPECT_EQ(graph_without_validation(compiled(with_debug)), concat({kFront, c.computation, copies, kEnd}));
  }

  // Each table's validation follows its leaf; the first brings the shared
  // validation environment.
  const Ids ids = node_ids_of(compiled({}));
  // An id that is missing gets the length of the list as its position, behind all the others. It
  // would pass as the right side of a comparison, so each validation id is also used as the left
  // side of one, where a missing id fails.
  const auto at = [&](const std::string& id) { return std::find(ids.begin(), ids.end(), id) - ids.begin(); };
  EXPECT_LT(at("audiences"), at("__validation_python_env_env_create"));
  EXPECT_LT(at("__validation_python_env_env_create"), at("audiences_validation"));
  // Each pair names a table and the leaf that comes after it, so the validation must lie between
  // the two. Embeddings appear only as the end of the last range, because they have no validation.
  for (const auto& [table, next] : std::vector<std::pair<std::string, std::string>>{
           {"audiences", "matching"}, {"matching", "segments"}, {"segments", "demographics"},
           {"demographics", "embeddings"}}) {
    for (const std::string suffix : {"_validation", "_validation_log", "_validation_report"}) {
      EXPECT_LT(at(table), at(table + suffix)) << table << suffix;
      EXPECT_LT(at(table + suffix), at(next)) << table << suffix;
    }
  }
}

TEST(AbMediaV3Compile, NodesAndMounts) {
  // Debug mode is on here, which is why the log flags are expected to be set further down.
  // Remarketing and rule-based audiences are off, so the lookalike downloads start without the
  // overlap.
  const Ids all = {"ENABLE_LOOKALIKE_AUDIENCES", "ENABLE_INSIGHTS", "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD",
                   "ENABLE_MODEL_PERFORMANCE_EVALUATION", "ENABLE_DEBUG_MODE"};
  const auto room = compiled(all);
  const std::string package = "pv_media_dcr.tar.gz<-pv_media_dcr";
  const std::string config = "config.json<-config.json";

  // A node through the environment frame.
  EXPECT_EQ(mounts_of(room, "compute_overlap_statistics"),
            (Ids{"run.py<-compute_overlap_statistics_script.py", "compute_overlap<-compute_overlap", package, config,
                 "custom_environment<-pv_media_dcr_python_env_create",
                 "env_activation.sh<-compute_overlap_statistics_env_activation_script"}));
  // The dependencies are the sources of the mounts in the same order, so the environment and the
  // activation script are waited for as well.
  EXPECT_EQ(branch_of(room, "compute_overlap_statistics").dependencies,
            (Ids{"compute_overlap_statistics_script.py", "compute_overlap", "pv_media_dcr", "config.json",
                 "pv_media_dcr_python_env_create", "compute_overlap_statistics_env_activation_script"}));
  const auto task = task_of(room, "compute_overlap_statistics");
  // The node is started through bash and the activation script, with the Python script as its
  // argument. In v0 the command was python3 itself. The file name still depends on the node:
  // view.py, ingest.py or run.py.
  EXPECT_EQ(task.command, (Ids{"bash", "/input/env_activation.sh", "/input/run.py"}));
  EXPECT_TRUE(task.include_logs_on_error && task.include_logs_on_success);
  EXPECT_EQ(task_of(room, "get_audiences_for_publisher").command.back(), "/input/view.py");
  EXPECT_EQ(task_of(room, "ingest_embeddings").command.back(), "/input/ingest.py");

  // The validated tables come from their validation nodes.
  EXPECT_EQ(mounts_of(room, "compute_overlap")[1], "ingest_matching<-matching_validation");
  EXPECT_EQ(mounts_of(room, "prepare_user_data"),
            (Ids{"run.py<-prepare_user_data_script.py", "ingest_demographics<-demographics_validation",
                 "ingest_segments<-segments_validation", "ingest_embeddings<-ingest_embeddings",
                 "compute_relevant_users<-compute_relevant_users", "ingest_matching<-matching_validation",
                 "compute_overlap<-compute_overlap", package, config,
                 "custom_environment<-pv_media_dcr_python_env_create",
                 "env_activation.sh<-prepare_user_data_env_activation_script"}));

  // Pins the number of mounts, with the two environment mounts included. The trigger nodes have
  // four: their script, the list they start from, the environment and the activation script. A
  // file added to or lost from a node shows up here without every mount being written out.
  const std::vector<std::pair<std::string, std::size_t>> counts = {
      {"estimate_audience_size_for_advertiser", 8}, {"estimate_audience_size_for_advertiser_lal", 8},
      {"estimate_audience_size_for_publisher", 8},  {"estimate_audience_size_for_publisher_lal", 8},
      {"get_lookalike_audience_statistics_id", 7},  {"ingest_embeddings", 6},
      {"compute_insights", 10},                     {"create_audience_user_list", 12},
      {"create_audience_user_list_lal", 11},        {"run_create_audience_user_list", 4},
      {"run_create_audience_user_list_lal", 4},     {"score_users_for_model_evaluation", 6},
      {"retrieve_model_quality_report", 5},         {"get_audience_user_list_for_publisher_lal", 8},
      {"get_audience_user_list_for_advertiser_lal", 8}};
  for (const auto& [node, count] : counts) EXPECT_EQ(mounts_of(room, node).size(), count) << node;
  auto dependencies = branch_of(room, "create_audience_user_list").dependencies;
  std::sort(dependencies.begin(), dependencies.end());
  // After sorting, equal names stand next to each other, so finding no equal neighbours means that
  // no dependency is listed twice. This node is the one checked because it has the most mounts of
  // the table above.
  EXPECT_EQ(std::adjacent_find(dependencies.begin(), dependencies.end()), dependencies.end());

  for (const std::string flag : {"ENABLE_REMARKETING", "ENABLE_RULE_BASED_AUDIENCES"}) {
    const auto with_overlap = compiled({"ENABLE_LOOKALIKE_AUDIENCES", "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD", flag});
    for (const std::string node :
         {"get_audience_user_list_for_publisher_lal", "get_audience_user_list_for_advertiser_lal"}) {
      const auto mounts = mounts_of(with_overlap, node);
      // Eight mounts without the overlap, nine with it. The overlap is at index 6, behind the
      // configuration and in front of the two environment mounts, which stay last; in v0, without
      // an environment, the same mount was the last one.
      ASSERT_EQ(mounts.size(), 9u) << node;
      EXPECT_EQ(mounts[6], "compute_overlap<-compute_overlap");
    }
    // The plain advertiser download keeps its eight mounts; the extra overlap concerns the
    // lookalike downloads.
    EXPECT_EQ(mounts_of(with_overlap, "get_audience_user_list_for_advertiser").size(), 8u);
  }

  // Parameters, copies and scripts.
  for (const std::string parameter : {"generate_audience.json", "lal_audience.json"}) {
    EXPECT_TRUE(std::get<proto::ComputeNodeParameter>(*node_of(compiled({"ENABLE_REMARKETING"}), parameter).node)
                    .is_required);
  }
  const auto log = task_of(room, "score_users_log");
  // The copy command is the same forgiving one as in v0, so a node that left no log does not make
  // the copy fail.
  EXPECT_EQ(log.command, (Ids{"sh", "-c", "cp /input/upstream/container.log /output/ 2> /dev/null || :"}));
  EXPECT_EQ(mounts_of(room, "score_users_timer_report"), Ids{"upstream<-score_users"});
  EXPECT_TRUE(log.include_logs_on_error && log.include_logs_on_success);
  // A v3 room carries the archive named ab_media_v2, and the function that hands out the archive
  // must agree with what ends up in the room.
  EXPECT_EQ(content_of(room, "pv_media_dcr"), support::archive("ab_media_v2"));
  EXPECT_EQ(media_package_archive(), support::archive("ab_media_v2"));
  EXPECT_EQ(content_of(room, "run_create_audience_user_list_script.py"),
            content_of(room, "run_create_audience_user_list_lal_script.py"));
  const std::string requirements = content_of(room, "pv_media_dcr_python_env_requirements");
  // The size is pinned together with the last line, which has no line break after it. Changing a
  // pinned requirement, or letting an editor add a final newline, changes the contents of the
  // element and fails here.
  EXPECT_EQ(requirements.size(), 194u);
  EXPECT_TRUE(requirements.ends_with("\nhowso-engine==30.0.8"));
  // The evaluation flag is set, but the payload holds no settings, so modelEvaluation stays null.
  // The other switches follow the features, with debug mode now true.
  EXPECT_EQ(content_of(room, "config.json"),
            R"({"modelEvaluation":null,"enableDebugMode":true,"enableRemarketing":false,"enableInsights":true,)"
            R"("enableLookalikeAudiences":true,"enableHideAbsoluteAudienceSizes":false,)"
            R"("enableRuleBasedAudiences":false})");
}

// Covers the data side of the room: which leaves are required and limited, how the matching id
// reaches the validation configuration, and which failure comes first when the input has two.
TEST(AbMediaV3Compile, LeavesValidationAndAttestation) {
  // A payload with both a hashing algorithm and the EMAIL format, used for the two rooms below.
  // They differ in their features alone, so the window numbers are present in both and take effect
  // only under the flag.
  const Members window = {{"rateLimitPublishDataWindowSeconds", "60"}, {"rateLimitPublishDataNumPerWindow", "3"},
                          {"hashMatchingIdWith", R"("SHA256_HEX")"}, {"matchingIdFormat", R"("EMAIL")"}};
  const auto limited = compiled({"ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET", "ENABLE_DROP_INVALID_ROWS"}, window);
  const auto plain = compiled({}, window);
  for (const std::string leaf : {"audiences", "matching", "segments", "demographics", "embeddings", "audiences.json"}) {
    const auto& node = node_of(limited, leaf);
    EXPECT_EQ(std::get<proto::ComputeNodeLeaf>(*node.node).is_required, leaf == "audiences" || leaf == "matching");
    EXPECT_EQ(node.rate_limiting.has_value(), leaf != "audiences.json") << leaf;
    if (node.rate_limiting) {
      // The first argument is the window in seconds and the second the number of executions, so a
      // swap of 60 and 3 is caught.
      EXPECT_EQ(*node.rate_limiting, media_common::window_rate_limit(60, 3)) << leaf;
    }
    EXPECT_FALSE(node_of(plain, leaf).rate_limiting.has_value());
  }
  // A hashing algorithm makes the matching ids hashes, whatever the format.
  for (const std::string table : {"audiences", "matching"}) {
    const std::string config = content_of(plain, table + "_validation_config");
    EXPECT_NE(config.find("HASH_SHA256_HEX"), std::string::npos) << config;
    // The hash replaces the format and is not added beside it: the word EMAIL must be gone from
    // both configurations.
    EXPECT_EQ(config.find("EMAIL"), std::string::npos) << config;
  }
  // For the audiences, the first two columns together form the unique key, so one matching id may
  // occur in several audiences but not twice in the same one.
  EXPECT_NE(content_of(plain, "audiences_validation_config").find(R"("uniqueKeys":[{"columns":[0,1]}])"),
            std::string::npos);
  EXPECT_EQ(validation_env_report_node_id(), "__validation_python_env_env_report");

  const auto bad = compile_room({}, {{"pythonEnclaveSpecification",
                                      R"({"id":"python","attestationProtoBase64":"A","workerProtocol":2})"},
                                     {"advertiserEmails", "[]"}});
  // The request has a bad specification and an empty advertiser list. The specification's message
  // is expected, so the graph is built before the participants are checked.
  ASSERT_FALSE(bad.has_value());
  EXPECT_TRUE(bad.error().message.starts_with("Failed to decode attestation specification: ")) << bad.error().message;
}

TEST(AbMediaV3Compile, GrantsOfEachRole) {
  const std::string quality = "permission_parvel_" + std::string(media_common::MODEL_QUALITY_PARTICIPANT_EMAIL);
  // These two grants come first for each participant, ahead of the shared ones, and the model
  // quality participant holds them too. That participant is therefore in a v3 room even without
  // model evaluation, which was not so in v0.
  const Ids environment = {"execute pv_media_dcr_python_env_report", "retrieve pv_media_dcr_python_env_report"};
  const Ids common = {"retrieve data room", "update status", "retrieve published datasets",
                      "execute compute_overlap_statistics", "retrieve compute_overlap_statistics"};
  const Ids validation_environment = {"audit log", "execute __validation_python_env_env_report",
                                      "retrieve __validation_python_env_env_report"};
  // Each validated table gives its leaf and then two grants for its validation report. The
  // embeddings have no validation, so the list ends with the leaf alone.
  const Ids publisher_tables = {"leaf matching",      "execute matching_validation_report",
                                "retrieve matching_validation_report", "leaf segments",
                                "execute segments_validation_report",  "retrieve segments_validation_report",
                                "leaf demographics",  "execute demographics_validation_report",
                                "retrieve demographics_validation_report", "leaf embeddings"};
  const auto plain = compiled({});
  // The validation environment report stands between the audit log and the audiences group. The
  // group is shorter than in v0, as the ingestion report is not part of it.
  EXPECT_EQ(permissions_of(plain, "permission_advertiser_adv@x"),
            concat({environment, common, validation_environment,
                    {"execute audiences_validation_report", "retrieve audiences_validation_report",
                     "leaf audiences"}}));
  EXPECT_EQ(permissions_of(plain, "permission_publisher_pub@x"),
            concat({environment, common, publisher_tables, validation_environment, {"development"}}));
  // The model-quality participant always sees the environment report.
  EXPECT_EQ(permissions_of(plain, quality), environment);

  const Members partners = {{"dataPartnerEmails", R"(["dp@x"])"}};
  const auto partner_room = compiled({"ENABLE_DATA_PARTNER", "ENABLE_INSIGHTS", "ENABLE_REMARKETING"}, partners);
  const Ids partner = permissions_of(partner_room, "permission_data_partner_dp@x");
  // The whole list is compared in order. As in v0, the data partner may run the insights and the
  // advertiser's audiences but gets no grant to retrieve them.
  EXPECT_EQ(partner, (Ids{"execute pv_media_dcr_python_env_report", "retrieve pv_media_dcr_python_env_report",
                          "retrieve data room", "retrieve published datasets", "execute compute_overlap_statistics",
                          "retrieve compute_overlap_statistics", "audit log",
                          "execute __validation_python_env_env_report", "retrieve __validation_python_env_env_report",
                          "execute ingest_audiences_report", "retrieve ingest_audiences_report",
                          "execute audiences_validation_report", "retrieve audiences_validation_report",
                          "leaf audiences", "execute compute_insights", "execute get_audiences_for_advertiser"}));
  const Ids advertiser = permissions_of(partner_room, "permission_advertiser_adv@x");
  // The audiences leaf moves to the data partner and is not shared, so the advertiser of this room
  // must not hold it.
  EXPECT_EQ(std::count(advertiser.begin(), advertiser.end(), "leaf audiences"), 0);

  // The model quality report: its participant always, everyone in debug mode.
  const Ids model_quality = {"execute retrieve_model_quality_report", "retrieve retrieve_model_quality_report",
                             "retrieve data room", "retrieve published datasets"};
  const Ids lookalike = {"ENABLE_LOOKALIKE_AUDIENCES", "ENABLE_MODEL_PERFORMANCE_EVALUATION"};
  const auto quiet = compiled(lookalike);
  // Without debug mode the participant has the environment report and the four grants for the
  // quality report, and nothing else.
  EXPECT_EQ(permissions_of(quiet, quality), concat({environment, model_quality}));
  const Ids observer = permissions_of(quiet, "permission_observer_obs@x");
  // The observer stands for the ordinary roles, which do not get the report in a room without
  // debug mode.
  EXPECT_EQ(std::count(observer.begin(), observer.end(), "execute retrieve_model_quality_report"), 0);

  const auto debug = compiled(concat({lookalike, {"ENABLE_DEBUG_MODE"}}));
  const Ids debug_observer = permissions_of(debug, "permission_observer_obs@x");
  // The quality grants are appended last, so the final four entries are enough to show that the
  // observer got them. Those entries repeat grants the observer already holds.
  EXPECT_EQ(Ids(debug_observer.end() - 4, debug_observer.end()), model_quality);
  // Per Python node its log and timer report, then per table its
  // validation and validation log, before the rows every room has.
  EXPECT_EQ(Ids(debug_observer.begin() + 2, debug_observer.begin() + 6),
            (Ids{"execute ingest_embeddings_log", "retrieve ingest_embeddings_log",
                 "execute ingest_embeddings_timer_report", "retrieve ingest_embeddings_timer_report"}));
  // The name occurs twice in this list, in the common grants and again with the quality report.
  // The search returns the first one, and that is where the debug grants end.
  const auto first_common = std::find(debug_observer.begin(), debug_observer.end(), "retrieve data room");
  // The four entries before the common grants belong to the last validated table, demographics,
  // with the validation itself and then its log.
  EXPECT_EQ(Ids(first_common - 4, first_common),
            (Ids{"execute demographics_validation", "retrieve demographics_validation",
                 "execute demographics_validation_log", "retrieve demographics_validation_log"}));
  // Debug mode opens the logs to the roles in the payload, but the model quality participant's
  // list stays the same as in the quiet room.
  const Ids debug_quality = permissions_of(debug, quality);
  EXPECT_EQ(debug_quality, concat({environment, model_quality}));

  // Audience download: development for advertisers and agencies too.
  const auto download = compiled({"ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD", "ENABLE_REMARKETING"});
  const Ids agency = permissions_of(download, "permission_agency_agency@x");
  // The grant must be there once. A plain v3 room gives it to the publisher, and the download flag
  // is what extends it to the agency.
  EXPECT_EQ(std::count(agency.begin(), agency.end(), "development"), 1);
  EXPECT_EQ(Ids(agency.end() - 2, agency.end()),
            (Ids{"execute get_audience_user_list_for_advertiser", "retrieve get_audience_user_list_for_advertiser"}));
}

TEST(AbMediaV3Compile, ThroughTheRoomLayer) {
  // A creation request differs from the stored room: it states its choices as separate booleans,
  // and the room layer turns them into the document that can be compiled.
  const std::string request =
      R"({"v3":{"id":"room-1","name":"Room","mainPublisherEmail":"pub@x","mainAdvertiserEmail":"adv@x",)"
      R"("publisherEmails":["pub@x"],"advertiserEmails":["adv@x"],"observerEmails":[],"agencyEmails":[],)"
      R"("enableDebugMode":true,"enableInsights":true,"enableLookalikeAudiences":true,"enableRemarketing":true,)"
      R"("enableDataPartner":false,"enableHideAbsoluteValuesFromInsights":false,"enableRuleBasedAudiences":true,)"
      R"("authenticationRootCertificatePem":"pem","driverEnclaveSpecification":)" +
      kDriverSpec + R"(,"pythonEnclaveSpecification":)" + kPythonSpec + R"(,"matchingIdFormat":"STRING"}})";
  auto room = data_room::create_ab_media_dcr_serialized(request);
  ASSERT_TRUE(room.has_value()) << room.error().message;
  auto first = data_room::compile_ab_media_dcr_serialized(*room);
  // The same text is compiled a second time, and the bytes must be equal. Anything that varies
  // from run to run, such as a random id or an unstable order, would break this.
  auto second = data_room::compile_ab_media_dcr_serialized(*room);
  ASSERT_TRUE(first.has_value()) << first.error().message;
  EXPECT_EQ(*first, *second);
}

// --- v2 rooms: the same graph with validation v8 and v2's grants ------------------

proto::DataRoom compiled_v2(const Ids& features, const Members& changes = {}) {
  // The v2 record is made from the v3 one, so both compilers see the same values. The name differs
  // from compiled so that one test can hold rooms of both versions.
  auto room = v2::compile(AbMediaComputeV2{payload(changes)}, features, {});
  if (!room.has_value()) ADD_FAILURE() << room.error().message;
  return room.has_value() ? *room : proto::DataRoom{};
}

// Tried with no features and with a wide set, so that both the shared core and the optional nodes
// are compared.
TEST(AbMediaV2Compile, SameNodesAsV3OutsideTheValidation) {
  const Ids all = {"ENABLE_LOOKALIKE_AUDIENCES", "ENABLE_INSIGHTS", "ENABLE_REMARKETING",
                   "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD", "ENABLE_MODEL_PERFORMANCE_EVALUATION", "ENABLE_DEBUG_MODE",
                   "ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET", "ENABLE_DROP_INVALID_ROWS"};
  for (const Ids& features : {Ids{}, all}) {
    const auto v2_room = compiled_v2(features);
    const auto v3_room = compiled(features);
    EXPECT_EQ(graph_without_validation(v2_room), graph_without_validation(v3_room));
    for (const auto& id : graph_without_validation(v3_room)) {
      // The ids have been compared in order just before; here each element is compared by value,
      // so scripts, mounts, dependencies and rate limits must be equal too, not just the names.
      EXPECT_EQ(*find(v2_room, id), *find(v3_room, id)) << id;
    }
  }
  // Each table validates in an environment of its own.
  const Ids ids = node_ids_of(compiled_v2({}));
  for (const std::string table : {"audiences", "matching", "segments", "demographics"}) {
    // The expected ids come from the same functions that v2 code offers for them, so the test
    // checks that these functions name elements that really are in the room.
    EXPECT_NE(std::find(ids.begin(), ids.end(), v2::table_validation_env_report_node_id(table)), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), v2::validation_report_node_id(table)), ids.end());
  }
  // The environment shared by the tables in v3 rooms must not turn up in a v2 room.
  EXPECT_EQ(std::find(ids.begin(), ids.end(), "__validation_python_env_env_report"), ids.end());
}

TEST(AbMediaV2Compile, GrantsOfEachRole) {
  const Ids environment = {"execute pv_media_dcr_python_env_report", "retrieve pv_media_dcr_python_env_report"};
  const Ids common = {"retrieve data room", "update status", "retrieve published datasets",
                      "execute compute_overlap_statistics", "retrieve compute_overlap_statistics"};
  Ids tables;
  for (const std::string table : {"matching", "segments", "demographics"}) {
    // Each of the three tables gives five grants, two more than in v3: the tables have their own
    // environments, so the environment report is granted per table and not once for the room.
    const Ids grants = {"leaf " + table, "execute " + table + "_validation_report",
                        "retrieve " + table + "_validation_report", "execute " + table + "_validation_env_report",
                        "retrieve " + table + "_validation_env_report"};
    tables.insert(tables.end(), grants.begin(), grants.end());
  }
  const auto plain = compiled_v2({});
  EXPECT_EQ(permissions_of(plain, "permission_publisher_pub@x"),
            concat({environment, common, tables, {"leaf embeddings", "audit log", "development"}}));
  EXPECT_EQ(permissions_of(plain, "permission_advertiser_adv@x"),
            concat({environment, common,
                    {"audit log", "execute audiences_validation_report", "retrieve audiences_validation_report",
                     "leaf audiences"}}));
  EXPECT_EQ(permissions_of(plain, "permission_observer_obs@x"),
            concat({environment,
                    {"retrieve data room", "retrieve published datasets", "execute compute_overlap_statistics",
                     "retrieve compute_overlap_statistics", "audit log"}}));

  // Downloads alone: the advertiser download is granted, although no
  // audience flag built its node.
  const auto download = compiled_v2({"ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD"});
  const Ids agency = permissions_of(download, "permission_agency_agency@x");
  EXPECT_EQ(Ids(agency.end() - 2, agency.end()),
            (Ids{"execute get_audience_user_list_for_advertiser", "retrieve get_audience_user_list_for_advertiser"}));
  EXPECT_FALSE(has(download, "get_audience_user_list_for_advertiser"));
  const Ids v3_agency = permissions_of(compiled({"ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD"}), "permission_agency_agency@x");
  // The same features in v3 give the agency no such grant, so the two versions must be kept apart
  // here and cannot share one rule for downloads.
  EXPECT_EQ(std::count(v3_agency.begin(), v3_agency.end(), "execute get_audience_user_list_for_advertiser"), 0);

  // Debug mode with the model quality report: each of the five holds the
  // room and the published data sets twice.
  const auto debug = compiled_v2({"ENABLE_DEBUG_MODE", "ENABLE_LOOKALIKE_AUDIENCES",
                                  "ENABLE_MODEL_PERFORMANCE_EVALUATION"});
  const Ids observer = permissions_of(debug, "permission_observer_obs@x");
  // One copy comes from the common grants and one from the quality report. The count is exact, so
  // a change that merges the two or adds a third fails.
  EXPECT_EQ(std::count(observer.begin(), observer.end(), "retrieve data room"), 2);
  EXPECT_EQ(std::count(observer.begin(), observer.end(), "retrieve published datasets"), 2);
  std::vector<std::string> validation_debug;
  for (const auto& grant : v2::validation_debug_permissions("segments")) {
    validation_debug.push_back(describe(grant.permission));
    // The first five marks are set and the sixth is not. Each of the four grants is checked for
    // the same marks, so none of them may be opened to fewer or more participants than the others.
    EXPECT_EQ(grant.marks, (media_common::ParticipantMarks{true, true, true, true, true, false}));
  }
  EXPECT_EQ(validation_debug, (Ids{"execute segments_validation", "retrieve segments_validation",
                                   "execute segments_validation_log", "retrieve segments_validation_log"}));
}

// --- v4 to v6 rooms: v3's graph; v4 drops a data partner grant, v5 and v6
// change the validation builder ----------------------------------------------------

// The room of one payload compiled as v3, v4, v5, v6 or v7.
proto::DataRoom compiled_as(std::size_t version, const Ids& features, const Members& changes = {}) {
  // One v3 record is wrapped into the record type of the version asked for, so that differences
  // between the rooms come from the compilers and not from the input.
  const AbMediaComputeV3 compute = payload(changes);
  // The result starts out as a failure. A version outside 3 to 7 matches no case and leaves it so,
  // and the test then reports "no version" and does not go on with an empty room in silence.
  Result<proto::DataRoom> room = fail("no version");
  switch (version) {
    case 3: room = compile(compute, features, {}); break;
    case 4: room = v4::compile(AbMediaComputeV4{compute}, features, {}); break;
    case 5: room = v5::compile(AbMediaComputeV5{compute}, features, {}); break;
    case 6: room = v6::compile(AbMediaComputeV6{compute}, features, {}); break;
    case 7: room = v7::compile(AbMediaComputeV7{compute}, features, {}); break;
  }
  if (!room.has_value()) ADD_FAILURE() << room.error().message;
  return room.has_value() ? *room : proto::DataRoom{};
}

// The ids of the elements two rooms hold differently (or only one holds),
// in the first room's order.
Ids differing(const proto::DataRoom& a, const proto::DataRoom& b) {
  Ids out;
  for (const auto& element : elements_of(a)) {
    const auto* other = find(b, element.id);
    // An element counts as different if the second room lacks it or holds it with another value.
    // The walk goes over the first room, which gives the answer that room's order.
    if (other == nullptr || !(*other == element)) out.push_back(element.id);
  }
  // Covers what the walk cannot see: the same elements in another order, or extra elements in the
  // second room. An empty answer therefore means that the ids and their order agree and that the
  // elements are equal.
  if (ids_of(a) != ids_of(b) && out.empty()) out.push_back("(order)");
  return out;
}

// The feature sets that the v4 to v7 comparisons run over. The second entry is the widest, and
// other tests fetch it by index 1, so its place in the list must not change. The last two entries
// contain flags that the other tests do not use.
const std::vector<std::pair<Ids, Members>> kV4FeatureSets = {
    {{}, {}},
    {{"ENABLE_LOOKALIKE_AUDIENCES", "ENABLE_INSIGHTS", "ENABLE_REMARKETING", "ENABLE_RULE_BASED_AUDIENCES",
      "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD", "ENABLE_MODEL_PERFORMANCE_EVALUATION", "ENABLE_DEBUG_MODE",
      "ENABLE_DATA_PARTNER", "ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET", "ENABLE_DROP_INVALID_ROWS"},
     {{"dataPartnerEmails", R"(["dp@x"])"}}},
    {{"ENABLE_DATA_PARTNER", "ENABLE_INSIGHTS", "FIXED_VALIDATION_DROP_DUPLICATES_BUG_PANDAS"},
     {{"dataPartnerEmails", R"(["dp@x","dp2@x"])"}}},
    {{"ENABLE_REMARKETING", "ENABLE_PUBLISHER_DATASET_VALIDATION"}, {}},
};

TEST(AbMediaV4Compile, V3RoomWithoutTheDataPartnersIngestReportGrant) {
  for (const auto& [features, changes] : kV4FeatureSets) {
    const auto v3_room = compiled_as(3, features, changes);
    const auto v4_room = compiled_as(4, features, changes);
    Ids partners;
    // Without the flag the expected list stays empty, and the two rooms must then be fully equal.
    // With it, one element per partner is expected, which is two for the third feature set.
    if (std::find(features.begin(), features.end(), "ENABLE_DATA_PARTNER") != features.end()) {
      for (const auto& id : ids_of(v3_room)) {
        if (id.starts_with("permission_data_partner_")) partners.push_back(id);
      }
    }
    EXPECT_EQ(differing(v3_room, v4_room), partners) << ::testing::PrintToString(features);
    for (const auto& partner : partners) {
      Ids expected = permissions_of(v3_room, partner);
      // Just these two grants are taken out of the v3 list, and the rest must match in order. This
      // proves that the partner elements differ by nothing else.
      std::erase(expected, "execute ingest_audiences_report");
      std::erase(expected, "retrieve ingest_audiences_report");
      EXPECT_EQ(permissions_of(v4_room, partner), expected) << partner;
    }
  }
}

TEST(AbMediaV4Compile, V5AndV6DifferOnlyInTheValidationEnvironment) {
  for (const auto& [features, changes] : kV4FeatureSets) {
    const auto v4_room = compiled_as(4, features, changes);
    for (const std::size_t version : {5, 6}) {
      // One element may differ, the requirements of the validation environment. All other
      // elements, the grants among them, must be equal to v4's.
      EXPECT_EQ(differing(v4_room, compiled_as(version, features, changes)),
                Ids{"__validation_python_env_env_requirements"})
          << version << " " << ::testing::PrintToString(features);
    }
    // Each of the two differs from v4, but that alone would allow them to be the same as each
    // other, so they are compared directly as well.
    EXPECT_NE(content_of(compiled_as(5, features, changes), "__validation_python_env_env_requirements"),
              content_of(compiled_as(6, features, changes), "__validation_python_env_env_requirements"));
  }
  EXPECT_EQ(v4::media_package_archive(), support::archive("ab_media_v2"));
  EXPECT_EQ(v5::media_package_archive(), v4::media_package_archive());
  EXPECT_EQ(v6::media_package_archive(), v4::media_package_archive());
  // Rooms of v2 to v6 carry one script set.
  const Ids all = kV4FeatureSets[1].first;
  const auto v2_room = compiled_v2(all, kV4FeatureSets[1].second);
  const auto v6_room = compiled_as(6, all, kV4FeatureSets[1].second);
  for (const auto& id : ids_of(v2_room)) {
    // Each v2 table validates in an environment of its own: not a node script.
    if (id.find("_validation") == std::string::npos && (id.ends_with("_script.py") || id.ends_with("_script"))) {
      // Compares the script texts between the oldest and the newest of these versions. Elements of
      // the validation are skipped beforehand, since the two versions build those in different
      // ways.
      EXPECT_EQ(content_of(v2_room, id), content_of(v6_room, id)) << id;
    }
  }
}

TEST(AbMediaV4Compile, ParticipantChecksAndTheRoomLayer) {
  // Created without a complaint, refused when compiled.
  for (const std::string tag : {"v4", "v5", "v6"}) {
    // The letters DP stand where the data partner switch belongs. The helper below replaces their
    // first occurrence in a fresh copy, so one template gives both requests and the template
    // itself stays unchanged.
    const std::string request =
        R"({")" + tag + R"(":{"id":"room-1","name":"Room","mainPublisherEmail":"pub@x","mainAdvertiserEmail":"adv@x",)"
        R"("publisherEmails":["pub@x"],"advertiserEmails":["adv@x"],"observerEmails":[],"agencyEmails":[],)"
        R"("enableDebugMode":true,"enableInsights":true,"enableLookalikeAudiences":true,"enableRemarketing":true,)"
        R"("enableDataPartner":DP,"enableHideAbsoluteValuesFromInsights":false,"enableRuleBasedAudiences":true,)"
        R"("authenticationRootCertificatePem":"pem","driverEnclaveSpecification":)" +
        kDriverSpec + R"(,"pythonEnclaveSpecification":)" + kPythonSpec + R"(,"matchingIdFormat":"STRING"}})";
    const auto with = [&](const std::string& data_partner) {
      std::string text = request;
      text.replace(text.find("DP"), 2, data_partner);
      return text;
    };
    auto room = data_room::create_ab_media_dcr_serialized(with("false"));
    ASSERT_TRUE(room.has_value()) << room.error().message;
    auto first = data_room::compile_ab_media_dcr_serialized(*room);
    ASSERT_TRUE(first.has_value()) << first.error().message;
    EXPECT_EQ(*first, data_room::compile_ab_media_dcr_serialized(*room).value());
    auto partner_room = data_room::create_ab_media_dcr_serialized(with("true"));
    ASSERT_TRUE(partner_room.has_value());
    auto refused = data_room::compile_ab_media_dcr_serialized(*partner_room);
    // The request asks for data partners but has no list of them. Creation accepts this and
    // compilation refuses it, so a created room is not yet known to compile.
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message, "Data partner emails not provided") << tag;
  }
  const struct {
    Members changes;
    std::string message;
  } cases[] = {
      {{{"mainAdvertiserEmail", R"("other@x")"}},
       "User other@x is set as the main advertiser, however is not listed in the advertiser list "},
      {{{"agencyEmails", R"(["pub@x"])"}}, "User pub@x cannot have multiple roles"},
  };
  for (const auto& c : cases) {
    auto room = v5::compile(AbMediaComputeV5{payload(c.changes)}, {}, {});
    ASSERT_FALSE(room.has_value());
    // Only the start is compared, because the advertiser message goes on with the printed list.
    EXPECT_TRUE(room.error().message.starts_with(c.message)) << room.error().message;
  }
}


// --- v7 rooms: v6's graph with validation v12, the v7 scripts and the
// package data lab v11 rooms carry -----------------------------------------------

// The Python nodes whose v7 script is not v2's: they open the package's
// session without naming the files they read.
const Ids kV7ScriptNodes = {"ingest_embeddings",
                            "compute_relevant_users",
                            "compute_overlap",
                            "get_data_attributes",
                            "compute_insights",
                            "create_audience_user_list",
                            "create_audience_user_list_lal",
                            "prepare_user_data",
                            "score_users",
                            "score_users_for_model_evaluation",
                            "get_audience_user_list_for_publisher",
                            "get_audience_user_list_for_advertiser",
                            "get_audience_user_list_for_publisher_lal",
                            "get_audience_user_list_for_advertiser_lal"};

// The nodes that run in the room's environment, each after its activation
// script.
Ids python_nodes_of(const proto::DataRoom& room) {
  const std::string suffix = "_env_activation_script";
  Ids out;
  for (const auto& id : ids_of(room)) {
    // The room decides which nodes count: an activation script is taken into account just when the
    // node it is named after is also there. Cutting the suffix off
    // compute_overlap_env_activation_script gives compute_overlap.
    if (id.ends_with(suffix) && has(room, id.substr(0, id.size() - suffix.size()))) {
      out.push_back(id.substr(0, id.size() - suffix.size()));
    }
  }
  return out;
}

// Returns the unopened result, since the v7 tests need both the rooms and the error texts.
Result<proto::DataRoom> compile_v7(const Ids& features, const Members& changes = {}) {
  return v7::compile(AbMediaComputeV7{payload(changes)}, features, {});
}

std::string v7_error(const Ids& features, const Members& changes) {
  auto room = compile_v7(features, changes);
  return room.has_value() ? "(no error)" : room.error().message;
}

// Takes v6 as the base and states exactly which elements v7 may change: the package, the
// validation requirements and the scripts in the list above. A change in any other element fails.
TEST(AbMediaV7Compile, V6RoomWithValidationV12TheV7ScriptsAndTheCombinedPackage) {
  Ids script_elements;
  for (const auto& node : kV7ScriptNodes) {
    script_elements.push_back(node + (node == "ingest_embeddings" ? "_script" : "_script.py"));
  }
  const auto changed = [&](const std::string& id) {
    return id == "pv_media_dcr" || id == "__validation_python_env_env_requirements" ||
           std::find(script_elements.begin(), script_elements.end(), id) != script_elements.end();
  };
  for (const auto& [features, changes] : kV4FeatureSets) {
    const auto v6_room = compiled_as(6, features, changes);
    const auto v7_room = compiled_as(7, features, changes);
    Ids expected;
    // The expected list is drawn from the ids that the v6 room has, because a script from the v7
    // list is in a room only when the features build its node. This also gives it the order in
    // which the differences are reported.
    for (const auto& id : ids_of(v6_room)) {
      if (changed(id)) expected.push_back(id);
    }
    // The difference check below reports changed contents, so the ids are compared separately to
    // show that v7 neither adds nor moves an element.
    EXPECT_EQ(ids_of(v6_room), ids_of(v7_room)) << ::testing::PrintToString(features);
    EXPECT_EQ(differing(v6_room, v7_room), expected) << ::testing::PrintToString(features);
    EXPECT_EQ(content_of(v6_room, "__validation_python_env_env_requirements"), "pv_validation==0.1.4");
    // The v7 text ends with a line break and the v6 text does not. The break is part of the
    // element's contents, so it must be kept.
    EXPECT_EQ(content_of(v7_room, "__validation_python_env_env_requirements"), "pv_validation==0.1.5\n");
    EXPECT_EQ(content_of(v7_room, "pv_media_dcr"), support::archive("data_lab_v11"));
  }
  EXPECT_EQ(v7::media_package_archive(), support::archive("data_lab_v11"));
  EXPECT_NE(v7::media_package_archive(), v6::media_package_archive());
  // Every node of the v7 set is in the all-features room.
  const Ids all = ids_of(compiled_as(7, kV4FeatureSets[1].first, kV4FeatureSets[1].second));
  // A name in the list that no room contains would go unnoticed in the loop above, since the
  // expected ids are taken from the rooms. This check makes sure that each name belongs to a real
  // element.
  for (const auto& id : script_elements) EXPECT_NE(std::find(all.begin(), all.end(), id), all.end()) << id;
}

TEST(AbMediaV7Compile, ParticipantChecks) {
  const std::string quality = "permission_parvel_" + std::string(media_common::MODEL_QUALITY_PARTICIPANT_EMAIL);
  const std::pair<std::string, std::string> bad_python = {
      "pythonEnclaveSpecification", R"({"id":"python","attestationProtoBase64":"A","workerProtocol":2})"};
  // The decoder is run on no bytes to obtain its own message, so the expected text follows the
  // decoder and is not copied here.
  const std::string empty_message =
      proto::decode_length_delimited<proto::AttestationSpecification>("").error().text();
  // The cases fix the order in which v7 reports failures: the specifications first, the driver's
  // before the Python one, then the main advertiser, the main publisher, shared addresses and the
  // data partner list. A message prints the single address as it is, but the list in quoted and
  // escaped form.
  const struct {
    Ids features;
    Members changes;
    std::string message;
  } failures[] = {
      // Only among the publishers: the advertiser check comes first.
      {{}, {{"mainAdvertiserEmail", R"("pub@x")"}},
       R"(User pub@x is set as the main advertiser, however is not listed in the advertiser list ["adv@x"])"},
      {{}, {{"advertiserEmails", "[]"}},
       "User adv@x is set as the main advertiser, however is not listed in the advertiser list []"},
      {{}, {{"mainPublisherEmail", R"("p\"q")"}},
       R"(User p"q is set as the main publisher, however is not listed in the publisher list ["pub@x"])"},
      // Advertiser and observer is the earlier pair.
      {{}, {{"observerEmails", R"(["adv@x"])"}, {"agencyEmails", R"(["pub@x"])"}},
       "User adv@x cannot have multiple roles"},
      {{"ENABLE_DATA_PARTNER"}, {{"dataPartnerEmails", "null"}}, "Data partner emails not provided"},
      // The graph's failures come before the participants'.
      {{}, {bad_python, {"agencyEmails", R"(["pub@x"])"}},
       "Failed to decode attestation specification: "},
      // No bytes lack the length: the decoder's own message, the driver's
      // before the Python specification's.
      {{},
       {bad_python,
        {"driverEnclaveSpecification", R"({"id":"driver","attestationProtoBase64":"","workerProtocol":1})"}},
       empty_message},
  };
  for (const auto& c : failures) {
    const std::string message = v7_error(c.features, c.changes);
    EXPECT_TRUE(message.starts_with(c.message)) << message << "\n" << c.message;
    // The participant messages are known in full and are compared whole. For a specification with
    // bad base64 only the prefix is expected, so the start is all that is checked.
    if (c.message.starts_with("User") || c.message.starts_with("Data")) {
      EXPECT_EQ(message, c.message);
    }
  }
  // Shows that the decoder's message cannot be taken for a base64 failure. Without this the last
  // case would not prove that the driver's specification is read before the Python one.
  EXPECT_FALSE(empty_message.starts_with("Failed to decode attestation specification"));

  // Repeated publishers each keep an element, an empty partner list is accepted, and a partner
  // list without its flag is ignored. The model quality participant ends every list, since a v7
  // room has it whatever the features are.
  const struct {
    Ids features;
    Members changes;
    Ids participants;
  } rooms[] = {
      {{}, {{"publisherEmails", R"(["pub@x","pub@x"])"}},
       {"permission_advertiser_adv@x", "permission_publisher_pub@x", "permission_publisher_pub@x",
        "permission_observer_obs@x", "permission_agency_agency@x", quality}},
      // An advertiser may also be a data partner.
      {{"ENABLE_DATA_PARTNER"}, {{"dataPartnerEmails", R"(["adv@x"])"}},
       {"permission_advertiser_adv@x", "permission_publisher_pub@x", "permission_observer_obs@x",
        "permission_agency_agency@x", "permission_data_partner_adv@x", quality}},
      {{"ENABLE_DATA_PARTNER"}, {{"dataPartnerEmails", "[]"}},
       {"permission_advertiser_adv@x", "permission_publisher_pub@x", "permission_observer_obs@x",
        "permission_agency_agency@x", quality}},
      {{}, {{"dataPartnerEmails", R"(["dp@x"])"}},
       {"permission_advertiser_adv@x", "permission_publisher_pub@x", "permission_observer_obs@x",
        "permission_agency_agency@x", quality}},
  };
  for (const auto& c : rooms) {
    auto room = compile_v7(c.features, c.changes);
    ASSERT_TRUE(room.has_value()) << room.error().message;
    const Ids ids = ids_of(*room);
    const auto first = std::find_if(ids.begin(), ids.end(), [](const auto& id) { return id.starts_with("permission_"); });
    // The comparison runs from the first participant to the end of the room, so nothing may stand
    // between or after the participants. The next line shows that the authentication method comes
    // directly in front of them.
    EXPECT_EQ(Ids(first, ids.end()), c.participants);
    EXPECT_EQ(*(first - 1), "authentication_method");
    EXPECT_EQ(room->description, room->name);
  }
  auto partner = compile_v7({"ENABLE_DATA_PARTNER"}, {{"dataPartnerEmails", R"(["adv@x"])"}});
  ASSERT_TRUE(partner.has_value());
  // One address in two roles gives two elements, because the role is part of the id. Their grants
  // differ, so the two elements are not copies of each other.
  EXPECT_NE(permissions_of(*partner, "permission_advertiser_adv@x"),
            permissions_of(*partner, "permission_data_partner_adv@x"));
}

TEST(AbMediaV7Compile, GraphLeavesAndNodeShapes) {
  const auto room_of = [](const Ids& features, const Members& changes = {}) {
    auto room = compile_v7(features, changes);
    if (!room.has_value()) ADD_FAILURE() << room.error().message;
    return room.has_value() ? *room : proto::DataRoom{};
  };
  // No flags: the data phase, five Python nodes, no parameters, no rate
  // limit; each table's validation follows its leaf.
  const auto plain = room_of({});
  // The exact base sequence shows that a room without flags has no parameter elements and no
  // optional node.
  EXPECT_EQ(graph_without_validation(plain), concat({kFront, kBase, kEnd}));
  for (const auto& element : elements_of(plain)) {
    // An element may hold something other than a compute node, or nothing, and both cases give a
    // null pointer here. Participants and attestation specifications are skipped that way.
    const auto* node = element.element ? std::get_if<proto::ComputeNode>(&*element.element) : nullptr;
    if (node != nullptr) {
      EXPECT_FALSE(node->rate_limiting.has_value()) << element.id;
    }
  }
  for (const std::string table : {"audiences", "matching", "segments", "demographics"}) {
    EXPECT_NE(content_of(plain, table + "_validation_args").find(R"("should_drop_invalid_rows":false)"),
              std::string::npos)
        << table;
  }
  // A window of 0 and 0 is a window, on the five published leaves only.
  const auto zero = room_of({"ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET", "ENABLE_REMARKETING"},
                            {{"rateLimitPublishDataWindowSeconds", "0"}, {"rateLimitPublishDataNumPerWindow", "0"}});
  for (const auto& element : elements_of(zero)) {
    const auto* node = element.element ? std::get_if<proto::ComputeNode>(&*element.element) : nullptr;
    if (node == nullptr) continue;
    // Five leaves are expected to be limited and all the other compute nodes are not. That
    // includes audiences.json, which is a leaf as well, and the audience parameters that
    // remarketing adds to this room.
    const bool published = element.id == "audiences" || element.id == "matching" || element.id == "segments" ||
                           element.id == "demographics" || element.id == "embeddings";
    EXPECT_EQ(node->rate_limiting.has_value(), published) << element.id;
    if (published) {
      EXPECT_EQ(*node->rate_limiting, media_common::window_rate_limit(0, 0)) << element.id;
    }
  }
  // With no change to the payload the window is 604800 seconds, which is 7 times 86400 or one
  // week, with 10 executions.
  EXPECT_EQ(*node_of(room_of({"ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET"}), "matching").rate_limiting,
            media_common::window_rate_limit(604800, 10));
  const auto hashed = room_of({}, {{"hashMatchingIdWith", R"("SHA256_HEX")"}, {"matchingIdFormat", R"("EMAIL")"}});
  for (const std::string table : {"audiences", "matching"}) {
    EXPECT_NE(content_of(hashed, table + "_validation_config").find("HASH_SHA256_HEX"), std::string::npos);
  }

  // Remarketing alone: the parameters and the seven audience nodes, no
  // lookalike node, no advertiser download.
  EXPECT_EQ(graph_without_validation(room_of({"ENABLE_REMARKETING"})), concat({kFront, kBase, kAudiences, kEnd}));
  // Model evaluation without lookalike audiences: no report node, but the
  // configuration keeps the settings.
  const auto evaluation =
      room_of({"ENABLE_MODEL_PERFORMANCE_EVALUATION"},
              {{"modelEvaluation", R"({"preScopeMerge":["ROC_CURVE"],"postScopeMerge":[]})"}});
  EXPECT_FALSE(has(evaluation, "retrieve_model_quality_report"));
  EXPECT_TRUE(content_of(evaluation, "config.json").starts_with(R"({"modelEvaluation":{"preScopeMerge":["ROC_CURVE"])"))
      << content_of(evaluation, "config.json");

  // Remarketing and rule-based audiences are missing from this set, so the lookalike download is
  // expected without the overlap, while the audience nodes are still built through the lookalike
  // flag.
  const auto all = room_of({"ENABLE_LOOKALIKE_AUDIENCES", "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD",
                            "ENABLE_MODEL_PERFORMANCE_EVALUATION", "ENABLE_INSIGHTS"});
  const std::string package = "pv_media_dcr.tar.gz<-pv_media_dcr";
  const std::string config = "config.json<-config.json";
  // Gives the two mounts that close the list of each Python node: the shared environment and the
  // activation script that belongs to this node alone.
  const auto environment = [](const std::string& node) {
    return Ids{"custom_environment<-pv_media_dcr_python_env_create", "env_activation.sh<-" + node +
                                                                           "_env_activation_script"};
  };
  const struct {
    std::string node;
    Ids mounts;
  } shapes[] = {
      {"get_audiences_for_publisher",
       concat({{"view.py<-get_audiences_for_publisher_script.py", "audiences.json<-audiences.json", config, package},
               environment("get_audiences_for_publisher")})},
      {"ingest_embeddings",
       concat({{"ingest.py<-ingest_embeddings_script", "embeddings<-embeddings", package, config},
               environment("ingest_embeddings")})},
      {"run_create_audience_user_list",
       concat({{"run.py<-run_create_audience_user_list_script.py",
                "create_audience_user_list<-create_audience_user_list"},
               environment("run_create_audience_user_list")})},
      {"retrieve_model_quality_report",
       concat({{"run.py<-retrieve_model_quality_report_script.py",
                "score_users_for_model_evaluation<-score_users_for_model_evaluation", package},
               environment("retrieve_model_quality_report")})},
      {"score_users_for_model_evaluation",
       concat({{"run.py<-score_users_for_model_evaluation_script.py", "compute_overlap<-compute_overlap",
                "prepare_user_data<-prepare_user_data", package},
               environment("score_users_for_model_evaluation")})},
      // Without remarketing or rule-based audiences, no overlap.
      {"get_audience_user_list_for_advertiser_lal",
       concat({{"run.py<-get_audience_user_list_for_advertiser_lal_script.py", "audiences.json<-audiences.json",
                "lal_audience.json<-lal_audience.json",
                "create_audience_user_list_lal<-create_audience_user_list_lal", package, config},
               environment("get_audience_user_list_for_advertiser_lal")})},
      {"compute_insights",
       concat({{"run.py<-compute_insights_script.py", "compute_relevant_users<-compute_relevant_users",
                "compute_overlap<-compute_overlap", "ingest_matching<-matching_validation",
                "ingest_demographics<-demographics_validation", "ingest_segments<-segments_validation", package,
                config},
               environment("compute_insights")})},
  };
  for (const auto& c : shapes) {
    const Ids mounts = mounts_of(all, c.node);
    EXPECT_EQ(mounts, c.mounts) << c.node;
    Ids dependencies;
    // The dependencies are read out of the mounts: the part behind the two-character arrow is the
    // source. In these nodes the two lists match one to one, so a mount without a dependency, or
    // the other way round, fails.
    for (const auto& mount : mounts) dependencies.push_back(mount.substr(mount.find("<-") + 2));
    EXPECT_EQ(branch_of(all, c.node).dependencies, dependencies) << c.node;
    const auto task = task_of(all, c.node);
    EXPECT_EQ(task.command, (Ids{"bash", "/input/env_activation.sh", "/input/" + mounts[0].substr(0, mounts[0].find("<-"))}));
    // Without debug mode the log flags are not written.
    EXPECT_FALSE(task.include_logs_on_error || task.include_logs_on_success) << c.node;
    EXPECT_EQ(branch_of(all, c.node).attestation_specification_id, "attestation_specification-python");
  }
  // The triggers share the script that writes nothing; the one node script
  // element without ".py" is the embeddings ingestion's.
  EXPECT_EQ(content_of(all, "run_create_audience_user_list_script.py"),
            content_of(all, "run_create_audience_user_list_lal_script.py"));
  EXPECT_EQ(content_of(all, "run_create_audience_user_list_script.py"),
            templates::get("ab_media/v0/run_create_audience_user_list.py"));
  // The 25 nodes are five base, nine lookalike and seven audience nodes, the two advertiser
  // downloads, the insights and the quality report. The count also shows that no validation node
  // is picked up by the suffix search.
  ASSERT_EQ(python_nodes_of(all).size(), 25u);
  for (const auto& id : python_nodes_of(all)) {
    // The file name of the script follows the node: ingest.py for the embeddings, view.py for the
    // publisher's audiences and run.py for the others.
    EXPECT_EQ(mounts_of(all, id)[0], id == "ingest_embeddings" ? "ingest.py<-ingest_embeddings_script"
                                     : id == "get_audiences_for_publisher" ? "view.py<-" + id + "_script.py"
                                                                            : "run.py<-" + id + "_script.py");
  }
  // A debug copy: one mount, its upstream node its only dependency, both
  // log flags.
  const auto debug = room_of({"ENABLE_DEBUG_MODE"});
  const auto copy = task_of(debug, "compute_overlap_timer_report");
  EXPECT_EQ(copy.command, (Ids{"sh", "-c", "cp /input/upstream/timer_report.csv /output/ 2> /dev/null || :"}));
  EXPECT_EQ(branch_of(debug, "compute_overlap_timer_report").dependencies, Ids{"compute_overlap"});
  EXPECT_TRUE(copy.include_logs_on_error && copy.include_logs_on_success);
}

TEST(AbMediaV7Compile, GrantsOfEachRole) {
  const auto room_of = [](const Ids& features, const Members& changes = {}) {
    auto room = compile_v7(features, changes);
    if (!room.has_value()) ADD_FAILURE() << room.error().message;
    return room.has_value() ? *room : proto::DataRoom{};
  };
  const std::string quality = "permission_parvel_" + std::string(media_common::MODEL_QUALITY_PARTICIPANT_EMAIL);
  const Ids environment = {"execute pv_media_dcr_python_env_report", "retrieve pv_media_dcr_python_env_report"};
  const auto plain = room_of({});
  EXPECT_EQ(permissions_of(plain, "permission_advertiser_adv@x"),
            concat({environment,
                    {"retrieve data room", "update status", "retrieve published datasets",
                     "execute compute_overlap_statistics", "retrieve compute_overlap_statistics", "audit log",
                     "execute __validation_python_env_env_report", "retrieve __validation_python_env_env_report",
                     "execute audiences_validation_report", "retrieve audiences_validation_report",
                     "leaf audiences"}}));
  // With no flag set the model quality participant is in the room but can reach just the
  // environment report.
  EXPECT_EQ(permissions_of(plain, quality), environment);

  const auto count = [](const Ids& grants, const std::string& grant) {
    return std::count(grants.begin(), grants.end(), grant);
  };
  // Returns how often the grant occurs and not merely whether it does, since some grants are
  // expected twice and others must not be repeated.
  const auto holds = [&](const proto::DataRoom& room, const std::string& participant, const std::string& grant) {
    return count(permissions_of(room, participant), grant);
  };
  const std::string adv = "permission_advertiser_adv@x", pub = "permission_publisher_pub@x",
                    obs = "permission_observer_obs@x", agency = "permission_agency_agency@x",
                    dp = "permission_data_partner_dp@x";
  const Members partners = {{"dataPartnerEmails", R"(["dp@x"])"}};
  const auto download = room_of({"ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD"});
  const auto partner = room_of({"ENABLE_DATA_PARTNER", "ENABLE_INSIGHTS", "ENABLE_REMARKETING"}, partners);
  const auto remarketing = room_of({"ENABLE_REMARKETING"});
  const auto evaluation = room_of({"ENABLE_MODEL_PERFORMANCE_EVALUATION"});
  // The rows refer to the rooms and do not copy them, so the rooms are named variables that live
  // as long as the table.
  const struct {
    const proto::DataRoom& room;
    std::string participant;
    std::string grant;
    long times;
  } rows[] = {
      {plain, pub, "development", 1},
      {plain, adv, "development", 0},
      {download, adv, "development", 1},
      {download, agency, "development", 1},
      {download, obs, "development", 0},
      {partner, adv, "leaf audiences", 0},
      {partner, adv, "execute audiences_validation_report", 0},
      {partner, dp, "leaf audiences", 1},
      {partner, dp, "retrieve audiences_validation_report", 1},
      {partner, dp, "development", 0},
      {partner, dp, "execute compute_insights", 1},
      {partner, dp, "retrieve compute_insights", 0},
      {partner, dp, "execute get_audiences_for_advertiser", 1},
      {partner, dp, "retrieve get_audiences_for_advertiser", 0},
      {partner, obs, "retrieve compute_insights", 1},
      {remarketing, adv, "execute run_create_audience_user_list", 1},
      {remarketing, adv, "execute run_create_audience_user_list_lal", 0},
      {remarketing, adv, "execute get_audience_user_list_for_advertiser", 0},
      {evaluation, quality, "execute retrieve_model_quality_report", 0},
      {evaluation, adv, "retrieve data room", 1},
  };
  // Each row isolates one rule. The download flag gives "development" to advertisers and agencies
  // but not to observers; the audiences leaf and its report pass from the advertiser to the
  // partner; the partner runs the insights without retrieving them, while an observer may retrieve
  // them. A zero in the last column pins the absence of a grant.
  for (const auto& row : rows) {
    EXPECT_EQ(holds(row.room, row.participant, row.grant), row.times) << row.participant << " " << row.grant;
  }
  // Observers never hold a leaf.
  const auto everything = room_of(kV4FeatureSets[1].first, kV4FeatureSets[1].second);
  // Checked in the room with the widest feature set, where most grants are handed out, so that no
  // flag can give an observer the right to provide data.
  for (const auto& grant : permissions_of(everything, obs)) EXPECT_FALSE(grant.starts_with("leaf ")) << grant;
  // Debug mode with the model quality report: twice the room and the
  // published data sets for the five roles.
  const auto debug_report =
      room_of({"ENABLE_DEBUG_MODE", "ENABLE_LOOKALIKE_AUDIENCES", "ENABLE_MODEL_PERFORMANCE_EVALUATION"});
  for (const auto& participant : {adv, pub, obs, agency}) {
    EXPECT_EQ(holds(debug_report, participant, "retrieve data room"), 2) << participant;
    EXPECT_EQ(holds(debug_report, participant, "retrieve published datasets"), 2) << participant;
  }
  // Debug mode with the five Python nodes of every room: twenty grants for
  // their copies, then sixteen for the validations.
  const Ids debug_observer = permissions_of(room_of({"ENABLE_DEBUG_MODE"}), obs);
  ASSERT_GE(debug_observer.size(), 38u);
  EXPECT_EQ(Ids(debug_observer.begin(), debug_observer.begin() + 2), environment);
  // The positions follow from counts. Entries 0 and 1 are the environment report. Five nodes with
  // two copies and two grants each fill 2 to 21. Four tables, each with its validation and its log
  // and two grants for both, fill 22 to 37. The common grants start at 38.
  EXPECT_EQ(debug_observer[2], "execute ingest_embeddings_log");
  EXPECT_EQ(debug_observer[21], "retrieve get_data_attributes_timer_report");
  EXPECT_EQ(debug_observer[22], "execute audiences_validation");
  EXPECT_EQ(debug_observer[37], "retrieve demographics_validation_log");
  EXPECT_EQ(debug_observer[38], "retrieve data room");
}

}  // namespace
}  // namespace ab_media_v3_compile_test
}  // namespace tamric::ab_media::v3
