// The v0 lookalike media compiler: the element list of the room, the nodes'
// worker configurations, mounts and dependencies, the permission lists of the
// four roles, and the failures of the enclave specifications and the
// participant lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/json.h"
#include "lookalike_media/compiler/operations.h"
#include "lookalike_media/fixtures.h"
#include "lookalike_media/v0/builder.h"
#include "lookalike_media/v0/compile.h"
#include "media_common/room_view.h"
#include "proto/codec.h"
#include "support/archive.h"
#include "templates/embedded.h"

namespace tamric::lookalike_media::v0 {
namespace lookalike_media_v0_compile_test {
namespace {

using namespace test;
using namespace media_common::test;

// "AA==" is a single zero byte: an attestation specification of length 0.
const std::string kDriverSpec = R"({"id":"driver","attestationProtoBase64":"AA==","workerProtocol":1})";
const std::string kPythonSpec = R"({"id":"python","attestationProtoBase64":"AA==","workerProtocol":2})";

// Neither audit log nor development computations, one participant per role.
Members base_changes() {
  return {{"driverEnclaveSpecification", kDriverSpec},
          {"pythonEnclaveSpecification", kPythonSpec},
          {"observerEmails", R"(["obs@x"])"},
          {"enableAuditLogRetrieval", "false"},
          {"enableDevComputations", "false"}};
}

std::string room_text(const Members& changes = {}) {
  Members all = base_changes();
  all.insert(all.end(), changes.begin(), changes.end());
  return room_record(all);
}

LookalikeMediaDataRoomV0 room_of(const Members& changes = {}) {
  auto room = json::from_str<LookalikeMediaDataRoomV0>(room_text(changes));
  if (!room.has_value()) ADD_FAILURE() << room.error().display();
  return room.has_value() ? *room : LookalikeMediaDataRoomV0{};
}

proto::DataRoom compiled(const Members& changes = {}) {
  auto room = compile(room_of(changes));
  if (!room.has_value()) ADD_FAILURE() << room.error().message;
  return room.has_value() ? *room : proto::DataRoom{};
}

const std::vector<std::string> kComputations = {
    "compute_relevant_users",          "overlap_basic",          "consentless_overlap_insights",
    "score_users",                     "create_activated_audiences", "get_lookalike_audience",
    "modelled_audience_insights",      "modelled_audience_insights_view", "view_activated_audiences",
    "view_published_activated_audiences", "compute_audience_sizes"};

TEST(LookalikeMediaV0Compile, ElementsInRoomOrderThenParticipants) {
  const auto room = compiled();
  const std::vector<std::string> nodes = {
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
      "ingest_matching_info_script",
      "ingest_matching_info",
      "pv_media_dcr",
      "media_data_room_config.json",
      "compute_relevant_users_script.py",
      "compute_relevant_users",
      "overlap_basic_script.py",
      "overlap_basic",
      "consentless_overlap_insights_script.py",
      "consentless_overlap_insights",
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
  ASSERT_EQ(nodes.size(), 48u);
  EXPECT_EQ(ids_of(room), concat({nodes,
                                  {"permission_advertiser_adv@x", "permission_publisher_pub@x",
                                   "permission_observer_obs@x", "permission_agency_agency@x"}}));

  EXPECT_EQ(room.id, "room-1");
  EXPECT_EQ(room.name, "Room");
  EXPECT_EQ(room.description, "Room");
  ASSERT_TRUE(room.governance_protocol && room.governance_protocol->policy);
  EXPECT_TRUE(std::holds_alternative<proto::AffectedDataOwnersApprovePolicy>(*room.governance_protocol->policy));
  const auto& method = std::get<proto::AuthenticationMethod>(*find(room, "authentication_method")->element);
  ASSERT_TRUE(method.pv_pki.has_value());
  EXPECT_EQ(method.pv_pki->root_certificate_pem, "pem");
  EXPECT_FALSE(method.personal_pki || method.dcr_secret);

  // An empty certificate still gives the method.
  const auto empty = compiled({{"authenticationRootCertificatePem", R"("")"}});
  const auto& empty_method = std::get<proto::AuthenticationMethod>(*find(empty, "authentication_method")->element);
  ASSERT_TRUE(empty_method.pv_pki.has_value());
  EXPECT_EQ(empty_method.pv_pki->root_certificate_pem, "");
}

TEST(LookalikeMediaV0Compile, LeavesParameterAndStaticFiles) {
  const auto room = compiled();
  for (const auto& [leaf, required] : std::vector<std::pair<std::string, bool>>{{"audiences", true},
                                                                              {"matching", true},
                                                                              {"segments", true},
                                                                              {"demographics", false},
                                                                              {"embeddings", false},
                                                                              {"activated_audiences.json", false}}) {
    const auto& node = node_of(room, leaf);
    EXPECT_EQ(node.node_name, leaf);
    EXPECT_FALSE(node.rate_limiting.has_value()) << leaf;
    ASSERT_TRUE(node.node && std::holds_alternative<proto::ComputeNodeLeaf>(*node.node)) << leaf;
    EXPECT_EQ(std::get<proto::ComputeNodeLeaf>(*node.node).is_required, required) << leaf;
  }
  const auto& parameter = node_of(room, "requested_audience.json");
  ASSERT_TRUE(parameter.node && std::holds_alternative<proto::ComputeNodeParameter>(*parameter.node));
  EXPECT_TRUE(std::get<proto::ComputeNodeParameter>(*parameter.node).is_required);

  EXPECT_EQ(content_of(room, "pv_media_dcr"), support::archive("lookalike_media_v0"));
  EXPECT_EQ(content_of(room, "media_data_room_config.json"), "{}");
  for (const char* ingest : {"ingest_demographics", "ingest_segments", "ingest_embeddings", "ingest_matching_info"}) {
    EXPECT_EQ(content_of(room, std::string(ingest) + "_script"),
              templates::get("lookalike_media/v0/" + std::string(ingest) + ".py"))
        << ingest;
  }
  for (const auto& computation : kComputations) {
    EXPECT_EQ(content_of(room, computation + "_script.py"),
              templates::get("lookalike_media/v0/" + computation + ".py"))
        << computation;
  }
  // Static files run in the driver enclave, with no dependencies, as Raw.
  for (const char* id : {"pv_media_dcr", "media_data_room_config.json", "ingest_segments_script",
                         "score_users_script.py"}) {
    const auto& branch = branch_of(room, id);
    EXPECT_TRUE(branch.dependencies.empty()) << id;
    EXPECT_EQ(branch.output_format, proto::ComputeNodeFormat::Raw) << id;
    EXPECT_EQ(branch.attestation_specification_id, "attestation_specification-driver") << id;
    EXPECT_EQ(branch.protocol->version, 1u) << id;
  }
}

TEST(LookalikeMediaV0Compile, PythonNodesMountsDependenciesAndResources) {
  const auto room = compiled();
  const std::string archive = "pv_media_dcr-0.1.0.tar.gz<-pv_media_dcr";
  struct Row {
    std::string node;
    std::string script_path;
    std::vector<std::string> mounts;
    bool memory;
  };
  const std::vector<Row> rows = {
      {"ingest_demographics", "/input/ingest.py",
       {"ingest.py<-ingest_demographics_script", "demographics<-demographics", archive}, true},
      {"ingest_segments", "/input/ingest.py", {"ingest.py<-ingest_segments_script", "segments<-segments", archive},
       true},
      {"ingest_matching_info", "/input/ingest.py",
       {"ingest.py<-ingest_matching_info_script", "audiences<-audiences_validation", "matching<-matching", archive},
       true},
      {"compute_relevant_users", "/input/run.py",
       {"run.py<-compute_relevant_users_script.py", "ingest_embeddings<-ingest_embeddings",
        "ingest_segments<-ingest_segments", archive},
       true},
      {"score_users", "/input/run.py",
       {"run.py<-score_users_script.py", "ingest_demographics<-ingest_demographics",
        "ingest_segments<-ingest_segments", "ingest_embeddings<-ingest_embeddings",
        "compute_relevant_users<-compute_relevant_users", "ingest_matching_info<-ingest_matching_info",
        "overlap_basic<-overlap_basic", archive},
       false},
      {"get_lookalike_audience", "/input/run.py",
       {"run.py<-get_lookalike_audience_script.py", "activated_audiences.json<-activated_audiences.json",
        "requested_audience.json<-requested_audience.json",
        "create_activated_audiences<-create_activated_audiences", archive},
       false},
      {"modelled_audience_insights", "/input/run.py",
       {"run.py<-modelled_audience_insights_script.py", "create_activated_audiences<-create_activated_audiences",
        "ingest_segments<-ingest_segments", "ingest_demographics<-ingest_demographics",
        "compute_relevant_users<-compute_relevant_users", archive},
       true},
      {"modelled_audience_insights_view", "/input/run.py",
       {"run.py<-modelled_audience_insights_view_script.py", "modelled_audience_insights<-modelled_audience_insights",
        "activated_audiences.json<-activated_audiences.json"},
       false},
      {"view_published_activated_audiences", "/input/view.py",
       {"view.py<-view_published_activated_audiences_script.py", "activated_audiences.json<-activated_audiences.json"},
       false},
      {"compute_audience_sizes", "/input/run.py",
       {"run.py<-compute_audience_sizes_script.py", "score_users<-score_users", archive}, false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(mounts_of(room, row.node), row.mounts) << row.node;
    const auto task = task_of(room, row.node);
    EXPECT_EQ(task.command, (std::vector<std::string>{"python3", row.script_path})) << row.node;
    EXPECT_EQ(task.output_path, "/output");
    EXPECT_FALSE(task.include_logs_on_error || task.include_logs_on_success) << row.node;
    EXPECT_EQ(task.minimum_container_memory_size.has_value(), row.memory) << row.node;
    EXPECT_EQ(task.extra_chunk_cache_size_to_available_memory_ratio.has_value(), row.memory) << row.node;
    if (row.memory) {
      EXPECT_EQ(*task.minimum_container_memory_size, 2147483648u);
      EXPECT_EQ(*task.extra_chunk_cache_size_to_available_memory_ratio, 1.0F);
    }
    const auto& branch = branch_of(room, row.node);
    EXPECT_EQ(branch.output_format, proto::ComputeNodeFormat::Zip);
    EXPECT_EQ(branch.attestation_specification_id, "attestation_specification-python");
    EXPECT_EQ(branch.protocol->version, 2u);
  }
  // The remaining memory settings, by the table: on for the first three
  // computations, off for the other two not listed above.
  for (const char* node : {"ingest_embeddings", "overlap_basic", "consentless_overlap_insights"}) {
    EXPECT_TRUE(task_of(room, node).minimum_container_memory_size.has_value()) << node;
  }
  for (const char* node : {"create_activated_audiences", "view_activated_audiences"}) {
    EXPECT_FALSE(task_of(room, node).minimum_container_memory_size.has_value()) << node;
  }

  EXPECT_EQ(branch_of(room, "score_users").dependencies,
            (std::vector<std::string>{"score_users_script.py", "ingest_demographics", "ingest_segments",
                                      "ingest_embeddings", "compute_relevant_users", "ingest_matching_info",
                                      "overlap_basic", "pv_media_dcr"}));
  // "matching" is both mounted and waited for.
  EXPECT_EQ(branch_of(room, "ingest_matching_info").dependencies,
            (std::vector<std::string>{"ingest_matching_info_script", "audiences_validation", "matching",
                                      "pv_media_dcr", "audiences_validation_check", "matching"}));
  EXPECT_EQ(branch_of(room, "ingest_segments").dependencies,
            (std::vector<std::string>{"ingest_segments_script", "segments", "pv_media_dcr"}));
}

const std::vector<std::string> kAdvertiserGrants = {
    "retrieve data room",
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
    "retrieve audiences_validation_report"};
const std::vector<std::string> kPublisherGrants = {"retrieve data room",
                                                   "retrieve published datasets",
                                                   "update status",
                                                   "execute consentless_overlap_insights",
                                                   "retrieve consentless_overlap_insights",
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
const std::vector<std::string> kObserverGrants = {"retrieve data room", "retrieve published datasets",
                                                  "execute consentless_overlap_insights",
                                                  "retrieve consentless_overlap_insights"};
const std::vector<std::string> kAgencyGrants(kAdvertiserGrants.begin(), kAdvertiserGrants.begin() + 11);

TEST(LookalikeMediaV0Compile, RolePermissionsAndTheTwoFlags) {
  struct Row {
    std::string audit_log;
    std::string development;
    std::vector<std::string> everyone_extra;
    std::vector<std::string> publisher_extra;
  };
  for (const Row& row : std::vector<Row>{
           {"false", "false", {}, {}},
           {"true", "false", {"audit log"}, {"audit log"}},
           {"false", "true", {}, {"development"}},
           {"true", "true", {"audit log"}, {"audit log", "development"}},
       }) {
    const auto room =
        compiled({{"enableAuditLogRetrieval", row.audit_log}, {"enableDevComputations", row.development}});
    const std::string label = row.audit_log + "/" + row.development;
    EXPECT_EQ(permissions_of(room, "permission_advertiser_adv@x"), concat({kAdvertiserGrants, row.everyone_extra}))
        << label;
    EXPECT_EQ(permissions_of(room, "permission_publisher_pub@x"), concat({kPublisherGrants, row.publisher_extra}))
        << label;
    EXPECT_EQ(permissions_of(room, "permission_observer_obs@x"), concat({kObserverGrants, row.everyone_extra}))
        << label;
    EXPECT_EQ(permissions_of(room, "permission_agency_agency@x"), concat({kAgencyGrants, row.everyone_extra}))
        << label;
  }
}

TEST(LookalikeMediaV0Compile, DownloadAndOverlapSwitchesChangeNothing) {
  const auto reference = proto::encode_length_delimited(compiled());
  EXPECT_EQ(reference, proto::encode_length_delimited(compiled()));
  for (const char* name : {"enableDownloadByPublisher", "enableDownloadByAdvertiser", "enableDownloadByAgency",
                           "enableOverlapInsights"}) {
    for (const char* value : {"true", "false"}) {
      EXPECT_EQ(proto::encode_length_delimited(compiled({{name, value}})), reference) << name << " " << value;
    }
  }
}

TEST(LookalikeMediaV0Compile, HashedMatchingIdsAreValidatedAsDigests) {
  const auto plain = content_of(compiled({{"matchingIdFormat", R"("EMAIL")"}}), "audiences_validation_config");
  const auto hashed = content_of(compiled({{"matchingIdFormat", R"("EMAIL")"}, {"hashMatchingIdWith",
                                                                               R"("SHA256_HEX")"}}),
                                 "audiences_validation_config");
  EXPECT_NE(plain.find(R"("formatType":"EMAIL")"), std::string::npos) << plain;
  EXPECT_EQ(hashed.find(R"("EMAIL")"), std::string::npos) << hashed;
  EXPECT_NE(hashed.find(R"("formatType":"HASH_SHA256_HEX")"), std::string::npos) << hashed;
}

TEST(LookalikeMediaV0Compile, EnclaveSpecifications) {
  const std::string kBase64Error = "Failed to decode attestation specification: ";
  auto spec = [](const std::string& id, const std::string& base64) {
    return R"({"id":")" + id + R"(","attestationProtoBase64":")" + base64 + R"(","workerProtocol":1})";
  };
  struct Row {
    Members changes;
    std::string expected_prefix;  // "" when the error has no prefix of ours
  };
  for (const Row& row : std::vector<Row>{
           {{{"driverEnclaveSpecification", spec("d", "%%%")}}, kBase64Error},
           {{{"pythonEnclaveSpecification", spec("p", "%%%")}}, kBase64Error},
           // Both bad: the driver's error wins, here a protobuf one.
           {{{"driverEnclaveSpecification", spec("d", "AQ==")}, {"pythonEnclaveSpecification", spec("p", "%%%")}},
            ""},
           {{{"pythonEnclaveSpecification", spec("p", "AQ==")}}, ""},
       }) {
    auto room = compile(room_of(row.changes));
    ASSERT_FALSE(room.has_value()) << row.changes.front().second;
    if (row.expected_prefix.empty()) {
      EXPECT_FALSE(room.error().message.starts_with(kBase64Error)) << room.error().message;
      EXPECT_FALSE(room.error().message.empty());
    } else {
      EXPECT_TRUE(room.error().message.starts_with(row.expected_prefix)) << room.error().message;
    }
  }
  // The same id twice gives two elements of one id; nothing checks it.
  const auto twins = compiled({{"driverEnclaveSpecification", spec("same", "AA==")},
                               {"pythonEnclaveSpecification", spec("same", "AA==")}});
  const auto ids = ids_of(twins);
  ASSERT_GE(ids.size(), 2u);
  EXPECT_EQ(ids[0], "attestation_specification-same");
  EXPECT_EQ(ids[1], "attestation_specification-same");
  EXPECT_EQ(branch_of(twins, "score_users").attestation_specification_id, "attestation_specification-same");
}

TEST(LookalikeMediaV0Compile, ParticipantRules) {
  struct Row {
    Members changes;
    std::string message;  // "" for success
  };
  for (const Row& row : std::vector<Row>{
           {{{"advertiserEmails", "[]"}},
            "User adv@x is set as the main advertiser, however is not listed in the advertiser list []"},
           {{{"advertiserEmails", "[]"}, {"publisherEmails", "[]"}},
            "User adv@x is set as the main advertiser, however is not listed in the advertiser list []"},
           {{{"publisherEmails", R"(["Pub@x","a\"b"])"}},
            "User pub@x is set as the main publisher, however is not listed in the publisher list "
            R"(["Pub@x", "a\"b"])"},
           {{{"observerEmails", R"(["pub@x"])"}}, "User pub@x cannot have multiple roles"},
           {{{"agencyEmails", R"(["obs@x"])"}}, "User obs@x cannot have multiple roles"},
           {{{"publisherEmails", R"(["pub@x","pub@x"])"}}, ""},
       }) {
    auto room = compile(room_of(row.changes));
    if (row.message.empty()) {
      ASSERT_TRUE(room.has_value()) << room.error().message;
    } else {
      ASSERT_FALSE(room.has_value()) << row.message;
      EXPECT_EQ(room.error().message, row.message);
    }
  }
  // A repeated address gives two elements with one id; empty roles give none.
  const auto room = compiled({{"publisherEmails", R"(["pub@x","pub@x"])"}, {"observerEmails", "[]"}});
  auto ids = ids_of(room);
  EXPECT_EQ(std::vector<std::string>(ids.end() - 4, ids.end()),
            (std::vector<std::string>{"permission_advertiser_adv@x", "permission_publisher_pub@x",
                                      "permission_publisher_pub@x", "permission_agency_agency@x"}));
}

TEST(LookalikeMediaV0Compile, CompileDcrRoutesFormatZero) {
  auto bytes = compiler::compile_lookalike_media_data_room_serialized(versioned("v0", room_text()));
  ASSERT_TRUE(bytes.has_value()) << bytes.error().message;
  EXPECT_EQ(*bytes, proto::encode_length_delimited(compiled()));
}

TEST(LookalikeMediaV0Builders, IngestNodesAndGrants) {
  const auto room = room_of();
  DataRoomBuilder builder{"attestation_specification-d", "attestation_specification-p", {}, {}, room, 7, 8};
  ASSERT_TRUE(add_ingest_node(builder, "ingest_segments", "script text", "segments").has_value());
  ASSERT_EQ(builder.elements.size(), 2u);
  EXPECT_EQ(builder.elements[0].id, "ingest_segments_script");
  EXPECT_EQ(builder.elements[1].id, "ingest_segments");
  const auto& script = branch_in(builder.elements[0]);
  EXPECT_EQ(script.attestation_specification_id, "attestation_specification-d");
  EXPECT_EQ(script.protocol->version, 7u);
  const auto& node = branch_in(builder.elements[1]);
  EXPECT_EQ(node.attestation_specification_id, "attestation_specification-p");
  EXPECT_EQ(node.protocol->version, 8u);
  // The data set is always the leaf itself: no validated copy to wait for.
  EXPECT_EQ(node.dependencies, (std::vector<std::string>{"ingest_segments_script", "segments", "pv_media_dcr"}));

  add_role_permissions(builder.permissions,
                       {{proto::Permission::leaf_crud("x"), {}},
                        {proto::Permission::leaf_crud("y"), {true, true, true, true, true, true}}});
  for (const auto* list : {&builder.permissions.advertiser, &builder.permissions.publisher,
                           &builder.permissions.observer, &builder.permissions.agency}) {
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ(describe(list->front()), "leaf y");
  }
}

}  // namespace
}  // namespace lookalike_media_v0_compile_test
}  // namespace tamric::lookalike_media::v0
