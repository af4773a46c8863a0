// Compiling v0 and v1 AB media rooms: the element list over the feature
// flags, mounts and dependencies, the grants of each role, the participant
// checks and their order, the data nodes and the configuration file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ab_media/data_room/operations.h"
#include "ab_media/v0/compile.h"
#include "ab_media/v0/package_script.h"
#include "ab_media/v1/compile.h"
#include "json/json.h"
#include "media_common/room_view.h"
#include "media_common/model_quality_participant.h"
#include "media_insights/fixtures.h"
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
const std::string kPythonSpec = R"({"id":"python","attestationProtoBase64":"AA==","workerProtocol":2})";
const Members kValid = {{"observerEmails", R"(["obs@x"])"},
                        {"driverEnclaveSpecification", kDriverSpec},
                        {"pythonEnclaveSpecification", kPythonSpec}};

AbMediaComputeV0 payload(const Members& changes = {}) {
  Members all = kValid;
  all.insert(all.end(), changes.begin(), changes.end());
  auto compute = json::from_str<AbMediaComputeV0>(compute_payload(all));
  if (!compute.has_value()) ADD_FAILURE() << compute.error().display();
  return compute.has_value() ? *compute : AbMediaComputeV0{};
}

Result<proto::DataRoom> compile_room(const Ids& features, const Members& changes = {}) {
  return compile(payload(changes), features, {});
}

proto::DataRoom compiled(const Ids& features, const Members& changes = {}) {
  auto room = compile_room(features, changes);
  if (!room.has_value()) ADD_FAILURE() << room.error().message;
  return room.has_value() ? *room : proto::DataRoom{};
}

std::string error_of(const Ids& features, const Members& changes) {
  auto room = compile_room(features, changes);
  return room.has_value() ? "(no error)" : room.error().message;
}

Ids concat(std::initializer_list<Ids> parts) {
  Ids out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// A Python node preceded by its script element.
Ids scripted(std::initializer_list<std::string> nodes) {
  Ids out;
  for (const auto& node : nodes) {
    out.push_back(node + "_script.py");
    out.push_back(node);
  }
  return out;
}

const Ids kDataPhase = {"config.json", "pv_media_dcr", "attestation_specification-driver",
                        "attestation_specification-python", "audiences", "__validation_script",
                        "__validation_check", "audiences_validation_config", "audiences_validation",
                        "audiences_validation_log", "audiences_validation_report", "audiences_validation_check",
                        "matching", "segments", "demographics", "embeddings", "audiences.json",
                        "ingest_demographics_script", "ingest_demographics", "ingest_segments_script",
                        "ingest_segments", "ingest_embeddings_script", "ingest_embeddings",
                        "ingest_audiences_script", "ingest_audiences", "ingest_matching_script", "ingest_matching",
                        "ingest_audiences_report"};
const Ids kBase = scripted({"compute_relevant_users", "compute_overlap", "compute_overlap_statistics",
                            "get_data_attributes"});
const Ids kLookalike =
    scripted({"prepare_user_data", "score_users", "score_users_for_model_evaluation",
              "estimate_audience_size_for_advertiser_lal", "estimate_audience_size_for_publisher_lal",
              "get_lookalike_audience_statistics_id", "get_audience_user_list_for_publisher_lal",
              "create_audience_user_list_lal", "run_create_audience_user_list_lal"});
const Ids kAudiences = concat(
    {{"generate_audience.json", "lal_audience.json"},
     scripted({"get_audiences_for_advertiser", "get_audiences_for_publisher", "get_audience_user_list_for_publisher",
               "create_audience_user_list", "run_create_audience_user_list", "estimate_audience_size_for_advertiser",
               "estimate_audience_size_for_publisher"})});
const Ids kAdvertiserLalDownload = scripted({"get_audience_user_list_for_advertiser_lal"});
const Ids kAdvertiserDownload = scripted({"get_audience_user_list_for_advertiser"});
const Ids kEnd = {"authentication_method"};

// The Python nodes of a room in the order they were added.
Ids python_nodes(const Ids& ids) {
  Ids out;
  for (const auto& id : ids) {
    if (id.starts_with("ingest_") && id.ends_with("_script")) out.push_back(id.substr(0, id.size() - 7));
    if (id.ends_with("_script.py")) out.push_back(id.substr(0, id.size() - 10));
  }
  return out;
}

TEST(AbMediaV0Compile, ElementSequencesFollowTheFeatureFlags) {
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
    with_debug.push_back("ENABLE_DEBUG_MODE");
    Ids diagnostics;
    for (const auto& node : python_nodes(graph)) {
      diagnostics.push_back(node + "_log");
      diagnostics.push_back(node + "_timer_report");
    }
    EXPECT_EQ(node_ids_of(compiled(with_debug)), concat({graph, diagnostics, kEnd}));
  }
}

TEST(AbMediaV0Compile, MountsAndDependencies) {
  const std::string package = "pv_media_dcr.tar.gz<-pv_media_dcr";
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
    EXPECT_EQ(task.command, (Ids{"python3", "/input/" + c.mounts.front().substr(0, c.mounts.front().find("<-"))}));
    EXPECT_EQ(task.output_path, "/output");
    EXPECT_FALSE(task.include_logs_on_error || task.include_logs_on_success) << c.node;
  }
  EXPECT_EQ(branch_of(room, "ingest_audiences").dependencies,
            (Ids{"ingest_audiences_script", "audiences_validation", "pv_media_dcr", "config.json",
                 "audiences_validation_check"}));
  EXPECT_EQ(branch_of(room, "estimate_audience_size_for_advertiser").dependencies,
            (Ids{"estimate_audience_size_for_advertiser_script.py", "create_audience_user_list", "audiences.json",
                 "generate_audience.json", "pv_media_dcr", "config.json"}));

  for (const std::string flag : {"ENABLE_REMARKETING", "ENABLE_RULE_BASED_AUDIENCES"}) {
    const auto with_overlap = compiled({"ENABLE_LOOKALIKE_AUDIENCES", "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD", flag});
    for (const std::string node :
         {"get_audience_user_list_for_publisher_lal", "get_audience_user_list_for_advertiser_lal"}) {
      const auto mounts = mounts_of(with_overlap, node);
      ASSERT_EQ(mounts.size(), 7u) << node;
      EXPECT_EQ(mounts.back(), "compute_overlap<-compute_overlap");
    }
  }

  // The report copy keeps its logs whatever the debug mode says; Python
  // nodes follow it.
  const auto report = task_of(room, "ingest_audiences_report");
  EXPECT_EQ(report.command, (Ids{"cp", "/input/upstream/report.json", "/output/report.json"}));
  EXPECT_EQ(mounts_of(room, "ingest_audiences_report"), Ids{"upstream<-ingest_audiences"});
  EXPECT_TRUE(report.include_logs_on_error && report.include_logs_on_success);
  EXPECT_EQ(branch_of(room, "ingest_audiences_report").attestation_specification_id,
            "attestation_specification-python");
  const auto debug = compiled({"ENABLE_DEBUG_MODE"});
  EXPECT_TRUE(task_of(debug, "compute_overlap").include_logs_on_success);
  const auto log = task_of(debug, "compute_overlap_log");
  EXPECT_EQ(log.command, (Ids{"sh", "-c", "cp /input/upstream/container.log /output/ 2> /dev/null || :"}));
  EXPECT_EQ(branch_of(debug, "compute_overlap_timer_report").dependencies, Ids{"compute_overlap"});
}

TEST(AbMediaV0Compile, ScriptsArchiveAndConfiguration) {
  const auto room = compiled({"ENABLE_LOOKALIKE_AUDIENCES", "ENABLE_INSIGHTS", "ENABLE_MODEL_PERFORMANCE_EVALUATION"},
                             {{"modelEvaluation", R"({"preScopeMerge":["ROC_CURVE"],"postScopeMerge":[]})"}});
  EXPECT_EQ(content_of(room, "pv_media_dcr"), support::archive("ab_media_v0"));
  // The triggers write nothing, so they carry no package prologue.
  const std::string trigger(templates::get("ab_media/v0/run_create_audience_user_list.py"));
  EXPECT_EQ(content_of(room, "run_create_audience_user_list_script.py"), trigger);
  EXPECT_EQ(content_of(room, "run_create_audience_user_list_lal_script.py"), trigger);
  EXPECT_EQ(content_of(room, "get_audiences_for_publisher_script.py"),
            package_script(ImportHeader::V6, "ab_media/v0/get_audiences_for_publisher.py"));
  EXPECT_EQ(content_of(room, "ingest_demographics_script"),
            package_script(ImportHeader::V3, "ab_media/v0/ingest_demographics.py"));
  EXPECT_EQ(content_of(room, "config.json"),
            R"({"modelEvaluation":{"preScopeMerge":["ROC_CURVE"],"postScopeMerge":[]},"enableDebugMode":false,)"
            R"("enableRemarketing":false,"enableInsights":true,"enableLookalikeAudiences":true,)"
            R"("enableHideAbsoluteAudienceSizes":false,"enableRuleBasedAudiences":false})");
  EXPECT_EQ(
      content_of(compiled({"ENABLE_HIDE_ABSOLUTE_AUDIENCE_SIZES", "ENABLE_RULE_BASED_AUDIENCES"}), "config.json"),
      R"({"modelEvaluation":null,"enableDebugMode":false,"enableRemarketing":false,"enableInsights":false,)"
      R"("enableLookalikeAudiences":false,"enableHideAbsoluteAudienceSizes":true,"enableRuleBasedAudiences":true})");
}

TEST(AbMediaV0Compile, V1CompilesToTheSameRoom) {
  const Ids all = {"ENABLE_LOOKALIKE_AUDIENCES", "ENABLE_INSIGHTS",   "ENABLE_REMARKETING",
                   "ENABLE_DEBUG_MODE",          "ENABLE_DATA_PARTNER", "ENABLE_MODEL_PERFORMANCE_EVALUATION",
                   "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD"};
  const Members partners = {{"dataPartnerEmails", R"(["dp@x"])"}};
  const AbMediaComputeV1 v1_payload{payload(partners)};
  auto v1_room = v1::compile(v1_payload, all, {});
  ASSERT_TRUE(v1_room.has_value()) << v1_room.error().message;
  EXPECT_EQ(proto::encode_length_delimited(*v1_room), proto::encode_length_delimited(compiled(all, partners)));
  EXPECT_EQ(v1::media_package_archive(), media_package_archive());
}

TEST(AbMediaV0Compile, DataLeavesRateLimitsAndValidation) {
  const auto plain = compiled({});
  const auto limited =
      compiled({"ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET"},
               {{"rateLimitPublishDataWindowSeconds", "0"}, {"rateLimitPublishDataNumPerWindow", "0"}});
  EXPECT_EQ(node_ids_of(plain), node_ids_of(limited));
  for (const std::string leaf : {"audiences", "matching", "segments", "demographics", "embeddings", "audiences.json"}) {
    const auto& leaf_node = std::get<proto::ComputeNodeLeaf>(*node_of(plain, leaf).node);
    EXPECT_EQ(leaf_node.is_required, leaf == "audiences" || leaf == "matching") << leaf;
    EXPECT_FALSE(node_of(plain, leaf).rate_limiting.has_value());
    const auto& limit = node_of(limited, leaf).rate_limiting;
    EXPECT_EQ(limit.has_value(), leaf != "audiences.json") << leaf;
    if (limit) {
      const auto& window = std::get<proto::WindowRateLimitingConfig>(*limit->method);
      EXPECT_EQ(window.time_window_seconds, 0u);
      EXPECT_EQ(window.num_max_executions, 0u);
    }
  }
  for (const std::string parameter : {"generate_audience.json", "lal_audience.json"}) {
    const auto room = compiled({"ENABLE_REMARKETING"});
    EXPECT_TRUE(std::get<proto::ComputeNodeParameter>(*node_of(room, parameter).node).is_required);
  }
  // A hashed matching id is validated as a digest whatever the format says.
  const auto hashed = compiled({}, {{"matchingIdFormat", R"("EMAIL")"}, {"hashMatchingIdWith", R"("SHA256_HEX")"}});
  const std::string config = content_of(hashed, "audiences_validation_config");
  EXPECT_NE(config.find("HASH_SHA256_HEX"), std::string::npos) << config;
  EXPECT_EQ(content_of(plain, "audiences_validation_config").find("HASH_SHA256_HEX"), std::string::npos);
}

TEST(AbMediaV0Compile, AttestationSpecifications) {
  auto spec = [](const std::string& base64) {
    return R"({"id":"x","attestationProtoBase64":")" + base64 + R"(","workerProtocol":1})";
  };
  const std::string prefix = "Failed to decode attestation specification: ";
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
    const std::string message = error_of({}, c.changes);
    if (c.expected == "protobuf") {
      EXPECT_TRUE(message.starts_with("failed to decode Protobuf message: ")) << message;
    } else {
      EXPECT_EQ(message, c.expected);
    }
  }
  const auto room = compiled({});
  EXPECT_EQ(std::get<proto::AttestationSpecification>(*find(room, "attestation_specification-driver")->element),
            proto::AttestationSpecification{});
}

TEST(AbMediaV0Compile, ParticipantChecksInOrder) {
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
  for (const auto& c : cases) EXPECT_EQ(error_of(c.features, c.changes), c.message);
}

TEST(AbMediaV0Compile, ParticipantElements) {
  const auto user_ids = [](const proto::DataRoom& room) {
    Ids ids;
    for (const auto& id : ids_of(room)) {
      if (id.starts_with("permission_")) ids.push_back(id);
    }
    return ids;
  };
  const std::string quality = "permission_parvel_" + std::string(media_common::MODEL_QUALITY_PARTICIPANT_EMAIL);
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
    EXPECT_EQ(room.description, "Room");
  }
  EXPECT_EQ(media_common::MODEL_QUALITY_PARTICIPANT_EMAIL, "model-quality@example.invalid");
}

TEST(AbMediaV0Compile, GrantsOfEachRole) {
  const Ids base_head = {"retrieve data room", "update status", "retrieve published datasets",
                         "execute compute_overlap_statistics", "retrieve compute_overlap_statistics"};
  const Ids publisher_leaves = {"leaf matching", "leaf segments", "leaf demographics", "leaf embeddings"};
  const Ids audiences_group = {"execute ingest_audiences_report", "retrieve ingest_audiences_report",
                               "execute audiences_validation_report", "retrieve audiences_validation_report",
                               "leaf audiences"};
  const auto room = compiled({});
  EXPECT_EQ(permissions_of(room, "permission_advertiser_adv@x"),
            concat({base_head, {"audit log"}, audiences_group}));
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
  EXPECT_EQ(permissions_of(partners, "permission_data_partner_dp@x"),
            (Ids{"retrieve data room", "retrieve published datasets", "execute compute_overlap_statistics",
                 "retrieve compute_overlap_statistics", "audit log", "execute ingest_audiences_report",
                 "retrieve ingest_audiences_report", "execute audiences_validation_report",
                 "retrieve audiences_validation_report", "leaf audiences", "execute compute_insights",
                 "execute get_audiences_for_advertiser"}));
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
  const auto agency = permissions_of(all, "permission_agency_agency@x");
  const Ids python = python_nodes(node_ids_of(all));
  ASSERT_GE(agency.size(), 4 * python.size());
  EXPECT_EQ(agency[0], "execute " + python.front() + "_log");
  EXPECT_EQ(agency[3], "retrieve " + python.front() + "_timer_report");
  const Ids agency_rest(agency.begin() + static_cast<std::ptrdiff_t>(4 * python.size()), agency.end());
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
  EXPECT_EQ(permissions_of(all, quality), quality_grants);
  // Without debug mode the report is for the model-quality participant only.
  const auto quiet = compiled({"ENABLE_LOOKALIKE_AUDIENCES", "ENABLE_MODEL_PERFORMANCE_EVALUATION"});
  EXPECT_EQ(permissions_of(quiet, quality), quality_grants);
  for (const auto& grant : permissions_of(quiet, "permission_advertiser_adv@x")) {
    EXPECT_EQ(grant.find("model_quality"), std::string::npos);
  }
}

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
