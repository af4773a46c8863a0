// The lookalike media compilers of formats v0 to v2 (one graph over the
// traits of each format): the element list of the room, the nodes' worker
// configurations, mounts and dependencies, the permission lists of the four
// roles, and the failures of the enclave specifications and the participant
// lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/json.h"
#include "lookalike_media/compiler/operations.h"
#include "lookalike_media/fixtures.h"
#include "lookalike_media/v0/builder.h"
#include "lookalike_media/v0/compile.h"
#include "lookalike_media/v1/compile.h"
#include "lookalike_media/v2/compile.h"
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
// The worker protocol differs from the driver's on purpose: 2 here against 1 there. Tests read it
// back as protocol->version, so a node built for the wrong enclave shows up even where only the
// version is compared.
const std::string kPythonSpec = R"({"id":"python","attestationProtoBase64":"AA==","workerProtocol":2})";

// Neither audit log nor development computations, one participant per role.
Members base_changes() {
  // The values are raw JSON texts, not plain strings: false is written without inner quotes, while
  // a list or an object carries its own brackets. The two switches start off, so the grant lists
  // further down describe a room without the optional grants.
  return {{"driverEnclaveSpecification", kDriverSpec},
          {"pythonEnclaveSpecification", kPythonSpec},
          {"observerEmails", R"(["obs@x"])"},
          {"enableAuditLogRetrieval", "false"},
          {"enableDevComputations", "false"}};
}

// The caller's changes are appended after the base ones, and that order matters: a name may then
// stand twice, and the later entry has to win. The permission test relies on it when it passes
// "true" for a switch that base_changes sets to "false".
std::string room_text(const Members& changes = {}) {
  Members all = base_changes();
  all.insert(all.end(), changes.begin(), changes.end());
  return room_record(all);
}

// A parse error is recorded with ADD_FAILURE and a default room is returned, because the ASSERT
// macros of GoogleTest can't be used in a function that returns a value. The test goes on after
// the failure, so the first reported message is the one to read.
LookalikeMediaDataRoomV0 room_of(const Members& changes = {}) {
  auto room = json::from_str<LookalikeMediaDataRoomV0>(room_text(changes));
  if (!room.has_value()) ADD_FAILURE() << room.error().display();
  return room.has_value() ? *room : LookalikeMediaDataRoomV0{};
}

// Formats v0 to v2 by number, and 3 for format v3 with compute v0, whose
// graph is format v2's.
const GraphTraits& traits_of(int format) {
  // The unqualified traits() is v0's, found through the enclosing namespace. Numbers other than 0
  // and 1 end at v2's traits, which is what makes 3 work here without a case of its own.
  return format == 0 ? traits() : format == 1 ? v1::traits() : v2::traits();
}

// Builds a JSON array of strings by hand. The size test tells the first entry from later ones: out
// holds just the bracket at first, so A and B give ["A","B"] and an empty list gives []. Nothing
// is escaped, so the texts must not contain quotes or backslashes.
std::string json_texts(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (const auto& text : texts) out += (out.size() > 1 ? ",\"" : "\"") + text + "\"";
  return out + "]";
}

// A format v3 room with compute v0 whose payload has the record's members
// (the payload's reader skips the switches it does not know).
Result<proto::DataRoom> compile_compute_v0(const Members& changes, const std::vector<std::string>& features) {
  // The same record text that v0 reads becomes the payload here, wrapped twice: as version "v0" of
  // the compute and then, with the feature list, as a v3 room. Parsing it again from text
  // exercises the v3 reader too.
  auto room = LookalikeMediaDcr::from_json(v3_room(versioned("v0", room_text(changes)), json_texts(features)));
  // A reading error is turned into a compile failure, so callers find both kinds in
  // room.error().message and can treat the four formats alike.
  if (!room.has_value()) return fail(room.error().display());
  return compiler::compile_dcr(*room);
}

// The room of that format, through its own compile; compute v0 takes the
// record's two switches as features.
Result<proto::DataRoom> compile_format(int format, const Members& changes) {
  // The record is read for format 3 as well, although its compile starts from the text again: the
  // two switches are needed below. So a record that can't be read is reported by room_of whatever
  // the format.
  const auto members = room_of(changes);
  if (format == 0) return compile(members);
  // Formats v1 and v2 wrap the v0 record unchanged, so one set of changes drives all of them and
  // any difference in the result comes from the format, not from the input.
  if (format == 1) return v1::compile(v1::LookalikeMediaDataRoomV1{members});
  if (format == 2) return v2::compile(v2::LookalikeMediaDataRoomV2{members});
  std::vector<std::string> features;
  // These strings have to match the feature names exactly. A misspelt one is ignored rather than
  // refused, as the feature test near the end shows, and would then quietly drop a grant.
  if (members.enable_audit_log_retrieval) features.push_back("ENABLE_AUDIT_LOG_RETRIEVAL");
  if (members.enable_dev_computations) features.push_back("ENABLE_DEV_COMPUTATIONS");
  return compile_compute_v0(changes, features);
}

// For rooms that must compile. On failure the message is recorded and an empty room returned, so
// lookups that follow may fail as well. Tests that expect an error call compile_format or
// compile_compute_v0 directly.
proto::DataRoom compiled(const Members& changes = {}, int format = 0) {
  auto room = compile_format(format, changes);
  if (!room.has_value()) ADD_FAILURE() << room.error().message;
  return room.has_value() ? *room : proto::DataRoom{};
}

// More than a label for messages: for formats 0 to 2 the result is also used as the suffix of the
// package archive's name and as the version tag of the room passed to the serialized compile.
// Changing "v0", "v1" or "v2" breaks those tests.
std::string format_name(int format) { return format == 3 ? "v3 compute v0" : "v" + std::to_string(format); }

// Base names without a suffix. Adding ".py" gives the name passed to script_text, and adding
// "_script.py" gives the id of the node that holds the script.
const std::vector<std::string> kComputations = {
    "compute_relevant_users",          "overlap_basic",          "consentless_overlap_insights",
    "score_users",                     "create_activated_audiences", "get_lookalike_audience",
    "modelled_audience_insights",      "modelled_audience_insights_view", "view_activated_audiences",
    "view_published_activated_audiences", "compute_audience_sizes"};

// The graph of v0 and v1; v2 replaces the two nodes of "ingest_matching_info"
// by five.
const std::vector<std::string> kV0Nodes = {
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

// Derives the v2 order from the v0 list, so a change to a shared node is made once. The five new
// ids go in where the old script stood, and the old ingest node is dropped: 48 - 2 + 5 = 51.
std::vector<std::string> v2_nodes() {
  std::vector<std::string> nodes;
  for (const auto& node : kV0Nodes) {
    if (node == "ingest_matching_info_script") {
      for (const char* added : {"ingest_audiences_script", "ingest_audiences", "ingest_matching_script",
                                "ingest_matching", "ingest_audiences_report"}) {
        nodes.push_back(added);
      }
    } else if (node != "ingest_matching_info") {
      nodes.push_back(node);
    }
  }
  return nodes;
}

// Compares whole id lists, so a missing, extra or moved element fails. The participants'
// permission elements come after the graph, in the order advertiser, publisher, observer, agency.
TEST(LookalikeMediaV0Compile, ElementsInRoomOrderThenParticipants) {
  // The lengths are fixed first, so that a slip in the expected lists is reported as such and not
  // as a fault of the compiler.
  ASSERT_EQ(kV0Nodes.size(), 48u);
  ASSERT_EQ(v2_nodes().size(), 51u);
  for (int format : {0, 1, 2, 3}) {
    EXPECT_EQ(ids_of(compiled({}, format)),
              concat({format >= 2 ? v2_nodes() : kV0Nodes,
                      {"permission_advertiser_adv@x", "permission_publisher_pub@x", "permission_observer_obs@x",
                       "permission_agency_agency@x"}}))
        << format_name(format);
  }

  const auto room = compiled();
  EXPECT_EQ(room.id, "room-1");
  EXPECT_EQ(room.name, "Room");
  EXPECT_EQ(room.description, "Room");
  // Both optionals are checked with ASSERT because the next line dereferences them; an EXPECT
  // would carry on into an empty optional.
  ASSERT_TRUE(room.governance_protocol && room.governance_protocol->policy);
  EXPECT_TRUE(std::holds_alternative<proto::AffectedDataOwnersApprovePolicy>(*room.governance_protocol->policy));
  const auto& method = std::get<proto::AuthenticationMethod>(*find(room, "authentication_method")->element);
  ASSERT_TRUE(method.pv_pki.has_value());
  EXPECT_EQ(method.pv_pki->root_certificate_pem, "pem");
  // Of the three ways to authenticate that are compared here, just the certificate-based one may
  // be set.
  EXPECT_FALSE(method.personal_pki || method.dcr_secret);

  // An empty certificate still gives the method.
  const auto empty = compiled({{"authenticationRootCertificatePem", R"("")"}});
  const auto& empty_method = std::get<proto::AuthenticationMethod>(*find(empty, "authentication_method")->element);
  // The optional must be present with an empty text inside. That is a different thing from a
  // missing method, so the compiler must not skip the element when the certificate is empty.
  ASSERT_TRUE(empty_method.pv_pki.has_value());
  EXPECT_EQ(empty_method.pv_pki->root_certificate_pem, "");
}

// Covers the nodes that take input from outside, the static content of three formats, and the text
// of their scripts, ending with how static nodes are set up.
TEST(LookalikeMediaV0Compile, LeavesParameterAndStaticFiles) {
  const auto room = compiled();
  // The flag is the expected is_required: the audiences, the matching table and the segments have
  // to be supplied, while the other three leaves may stay empty.
  for (const auto& [leaf, required] : std::vector<std::pair<std::string, bool>>{{"audiences", true},
                                                                              {"matching", true},
                                                                              {"segments", true},
                                                                              {"demographics", false},
                                                                              {"embeddings", false},
                                                                              {"activated_audiences.json", false}}) {
    const auto& node = node_of(room, leaf);
    EXPECT_EQ(node.node_name, leaf);
    // In v0 a leaf has no rate limit at all. The windows appear just for compute v0 of format v3
    // with its feature on, which has a test of its own below.
    EXPECT_FALSE(node.rate_limiting.has_value()) << leaf;
    ASSERT_TRUE(node.node && std::holds_alternative<proto::ComputeNodeLeaf>(*node.node)) << leaf;
    EXPECT_EQ(std::get<proto::ComputeNodeLeaf>(*node.node).is_required, required) << leaf;
  }
  // The requested audience is a parameter node, another alternative of the same variant, so it
  // can't stand in the leaf table above even though it is also a required input.
  const auto& parameter = node_of(room, "requested_audience.json");
  ASSERT_TRUE(parameter.node && std::holds_alternative<proto::ComputeNodeParameter>(*parameter.node));
  EXPECT_TRUE(std::get<proto::ComputeNodeParameter>(*parameter.node).is_required);

  // The loop ends at 2 because the archive's name is built from format_name, whose text for 3 is a
  // label. A later test holds the format 3 room equal to the v2 room byte for byte.
  for (int format : {0, 1, 2}) {
    const auto& traits = traits_of(format);
    const auto other = compiled({}, format);
    EXPECT_EQ(content_of(other, "pv_media_dcr"), support::archive("lookalike_media_" + format_name(format)));
    EXPECT_EQ(content_of(other, "media_data_room_config.json"), "{}");
    // These three ingests are common to the formats. The fourth differs: v2 splits the matching
    // ingest into one for the audiences and one for the matching table.
    std::vector<std::string> ingests = {"ingest_demographics", "ingest_segments", "ingest_embeddings"};
    if (format == 2) {
      ingests.insert(ingests.end(), {"ingest_audiences", "ingest_matching"});
    } else {
      ingests.push_back("ingest_matching_info");
    }
    for (const auto& ingest : ingests) {
      // An ingest script's node id ends in "_script", while a computation's ends in "_script.py".
      // Both are looked up under the name plus ".py", so the suffix can't be shared between the
      // two loops.
      EXPECT_EQ(content_of(other, ingest + "_script"), script_text(traits, ingest + ".py")) << ingest;
    }
    for (const auto& computation : kComputations) {
      // Comparing with script_text shows that the node carries the text chosen by the format's
      // traits. What that text says is pinned separately, by the searches after this loop.
      const std::string text = script_text(traits, computation + ".py");
      EXPECT_EQ(content_of(other, computation + "_script.py"), text) << computation;
      // Each package-using script unpacks the package of its format.
      const bool unpacks = text.find("tarfile") != std::string::npos;
      // Compares two yes-or-no answers, so it works both ways: a script that uses tarfile must
      // name its own format's package, and one that doesn't must not name it. A package version
      // left over from another format fails here.
      EXPECT_EQ(unpacks, text.find("PACKAGE = \"" + std::string(traits.package) + "\"") != std::string::npos)
          << computation;
      // The rendered script must be free of this opening bracket, so a template marker left
      // unfilled doesn't reach a node.
      EXPECT_EQ(text.find("⟦"), std::string::npos) << computation;
    }
  }
  // v0 scripts are the template files with the package 0.1.0 put in; v1
  // changes three scripts, v2 five more, and takes v1's insights of the
  // created audiences.
  const auto v0_overlap = script_text(traits(), "overlap_basic.py");
  EXPECT_NE(v0_overlap.find("PACKAGE = \"pv_media_dcr-0.1.0\""), std::string::npos);
  EXPECT_NE(v0_overlap.find("round_counts_to=100"), std::string::npos);
  // The rounding argument that v0 passes is absent from v1's script, so the two formats can't
  // share this file.
  EXPECT_EQ(script_text(v1::traits(), "overlap_basic.py").find("round_counts_to"), std::string::npos);
  for (const char* insights : {"consentless_overlap_insights.py", "modelled_audience_insights.py"}) {
    EXPECT_EQ(script_text(traits(), insights).find("MIN_OVERLAP_SIZE_IN_STATISTICS"), std::string::npos);
    // The minimum overlap of 150 arrives with v1 in both insights scripts. The line before checks
    // that v0 doesn't mention the constant, so the two can't be swapped unnoticed.
    EXPECT_NE(script_text(v1::traits(), insights).find("MIN_OVERLAP_SIZE_IN_STATISTICS = 150"), std::string::npos);
  }
  // These paths go together with the mounts of v2: the directory under /input is the name a
  // dependency is mounted as. Renaming a mount without its script, or the reverse, leaves the
  // script reading a path that isn't there.
  EXPECT_NE(
      script_text(v2::traits(), "overlap_basic.py").find(R"(audiences_path="/input/ingest_audiences/audiences.db")"),
      std::string::npos);
  EXPECT_NE(script_text(v2::traits(), "consentless_overlap_insights.py").find("audiences_path=AUDIENCES_PATH"),
            std::string::npos);
  EXPECT_NE(script_text(v2::traits(), "score_users.py").find("/input/ingest_matching/matching.db"), std::string::npos);
  // v2 has no text of its own for this script. The expected value is v1's template rendered with
  // package 0.3.0, so an edit to the v1 template changes v2 rooms too.
  EXPECT_EQ(script_text(v2::traits(), "modelled_audience_insights.py"),
            templates::render(templates::get("lookalike_media/v1/modelled_audience_insights.py"),
                              {{"package", "pv_media_dcr-0.3.0"}}));
  // Static files run in the driver enclave, with no dependencies, as Raw.
  for (const char* id : {"pv_media_dcr", "media_data_room_config.json", "ingest_segments_script",
                         "score_users_script.py"}) {
    // Four samples stand for the static nodes: the package, the configuration, one ingest script
    // and one computation script. The expected version 1 is the driver specification's worker
    // protocol.
    const auto& branch = branch_of(room, id);
    EXPECT_TRUE(branch.dependencies.empty()) << id;
    EXPECT_EQ(branch.output_format, proto::ComputeNodeFormat::Raw) << id;
    EXPECT_EQ(branch.attestation_specification_id, "attestation_specification-driver") << id;
    EXPECT_EQ(branch.protocol->version, 1u) << id;
  }
}

// Checks what each listed node runs and sees: its mounts in order, the command, the memory
// settings, the enclave, and the nodes it depends on.
TEST(LookalikeMediaV0Compile, PythonNodesMountsDependenciesAndResources) {
  const auto room = compiled();
  // Mounts are compared as "name<-node", the name in the container on the left and the node it
  // comes from on the right. The two differ where a script or archive needs a fixed file name.
  const std::string archive = "pv_media_dcr-0.1.0.tar.gz<-pv_media_dcr";
  struct Row {
    std::string node;
    std::string script_path;
    std::vector<std::string> mounts;
    // Covers two settings at once, the minimum container memory and the chunk cache ratio: a node
    // has both or neither.
    bool memory;
  };
  // Ingest nodes find their script as ingest.py and computations as run.py, except for the
  // published view, which uses view.py. Audiences are mounted from audiences_validation, not from
  // the raw leaf. The two view nodes listed here mount no package archive.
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
    // Logs stay off on success and on error alike for these nodes. The report copy of v2 is the
    // contrast, with both on.
    EXPECT_FALSE(task.include_logs_on_error || task.include_logs_on_success) << row.node;
    EXPECT_EQ(task.minimum_container_memory_size.has_value(), row.memory) << row.node;
    EXPECT_EQ(task.extra_chunk_cache_size_to_available_memory_ratio.has_value(), row.memory) << row.node;
    if (row.memory) {
      // 2147483648 is 2 to the power of 31, one more than a signed 32-bit integer can hold, hence
      // the unsigned literal. The options are dereferenced under row.memory, after the presence
      // check above.
      EXPECT_EQ(*task.minimum_container_memory_size, 2147483648u);
      EXPECT_EQ(*task.extra_chunk_cache_size_to_available_memory_ratio, 1.0F);
    }
    // Here the specification id and the version both point to the Python enclave: version 2 is the
    // worker protocol of kPythonSpec. Static nodes are checked against the driver's instead.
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

  // Dependencies follow the mounts: the script first, the data in mount order, the package last.
  // The list is compared in order, so reordering the mounts of a node changes this as well.
  EXPECT_EQ(branch_of(room, "score_users").dependencies,
            (std::vector<std::string>{"score_users_script.py", "ingest_demographics", "ingest_segments",
                                      "ingest_embeddings", "compute_relevant_users", "ingest_matching_info",
                                      "overlap_basic", "pv_media_dcr"}));
  // "matching" is both mounted and waited for.
  EXPECT_EQ(branch_of(room, "ingest_matching_info").dependencies,
            (std::vector<std::string>{"ingest_matching_info_script", "audiences_validation", "matching",
                                      "pv_media_dcr", "audiences_validation_check", "matching"}));
  // The segments come straight from their leaf, so the list ends with the package. The matching
  // ingest above goes on with audiences_validation_check, a node it waits for without mounting it.
  EXPECT_EQ(branch_of(room, "ingest_segments").dependencies,
            (std::vector<std::string>{"ingest_segments_script", "segments", "pv_media_dcr"}));
}

// Lists what changes from v0's mounts, plus a few nodes that stay the same apart from the package
// version. Nodes shared without change are held by the id list and the script test.
TEST(LookalikeMediaV0Compile, LaterFormatsRemountTheComputations) {
  struct Row {
    // Used as the index into the rooms array below, so it must be 0, 1 or 2.
    int format;
    std::string node;
    std::vector<std::string> mounts;
    std::vector<std::string> dependencies;  // when the mounts' nodes are followed by more
  };
  // The file name carries the package version, 0.2.0 for v1 and 0.3.0 for v2, although the node id
  // is the same in each format. A script that unpacks the archive depends on that name.
  const std::string v1_archive = "pv_media_dcr-0.2.0.tar.gz<-pv_media_dcr";
  const std::string archive = "pv_media_dcr-0.3.0.tar.gz<-pv_media_dcr";
  // In v2 the matching ingest builds on the output of ingest_audiences, and that node is the one
  // that waits for the validation check. Overlap and insights then mount both results, while
  // scoring needs the matching result alone.
  const std::vector<Row> rows = {
      {1,
       "compute_audience_sizes",
       {"run.py<-compute_audience_sizes_script.py", "score_users<-score_users", v1_archive},
       {}},
      {1, "ingest_matching_info",
       {"ingest.py<-ingest_matching_info_script", "audiences<-audiences_validation", "matching<-matching", v1_archive},
       {"ingest_matching_info_script", "audiences_validation", "matching", "pv_media_dcr",
        "audiences_validation_check", "matching"}},
      {2, "ingest_segments", {"ingest.py<-ingest_segments_script", "segments<-segments", archive}, {}},
      {2, "ingest_audiences", {"ingest.py<-ingest_audiences_script", "audiences<-audiences_validation", archive},
       {"ingest_audiences_script", "audiences_validation", "pv_media_dcr", "audiences_validation_check"}},
      {2, "ingest_matching",
       {"ingest.py<-ingest_matching_script", "ingest_audiences<-ingest_audiences", "matching<-matching", archive}, {}},
      {2, "overlap_basic",
       {"run.py<-overlap_basic_script.py", "ingest_matching<-ingest_matching", "ingest_audiences<-ingest_audiences",
        "compute_relevant_users<-compute_relevant_users", archive},
       {}},
      {2, "consentless_overlap_insights",
       {"run.py<-consentless_overlap_insights_script.py", "compute_relevant_users<-compute_relevant_users",
        "ingest_audiences<-ingest_audiences", "ingest_matching<-ingest_matching",
        "ingest_demographics<-ingest_demographics", "ingest_segments<-ingest_segments", archive},
       {}},
      {2, "score_users",
       {"run.py<-score_users_script.py", "ingest_demographics<-ingest_demographics",
        "ingest_segments<-ingest_segments", "ingest_embeddings<-ingest_embeddings",
        "compute_relevant_users<-compute_relevant_users", "ingest_matching<-ingest_matching",
        "overlap_basic<-overlap_basic", archive},
       {}},
      {2, "modelled_audience_insights_view",
       {"run.py<-modelled_audience_insights_view_script.py", "modelled_audience_insights<-modelled_audience_insights",
        "activated_audiences.json<-activated_audiences.json"},
       {}},
  };
  // Compiled once and reused by the rows and by the checks after them. The position in the array
  // is the format number, so the order must stay 0, 1, 2.
  const proto::DataRoom rooms[] = {compiled({}, 0), compiled({}, 1), compiled({}, 2)};
  for (const auto& row : rows) {
    const auto& room = rooms[row.format];
    const std::string label = format_name(row.format) + " " + row.node;
    EXPECT_EQ(mounts_of(room, row.node), row.mounts) << label;
    // An empty list means the dependencies are not compared for this row, not that the node has
    // none.
    if (!row.dependencies.empty()) {
      EXPECT_EQ(branch_of(room, row.node).dependencies, row.dependencies) << label;
    }
  }
  // Memory settings and script paths as in v0.
  for (const char* node : {"ingest_audiences", "ingest_matching", "overlap_basic", "consentless_overlap_insights"}) {
    EXPECT_TRUE(task_of(rooms[2], node).minimum_container_memory_size.has_value()) << node;
    // The last word of the command is the script's path. The ingest nodes are told apart by the
    // start of their id, which is enough for the four names in this loop.
    EXPECT_EQ(task_of(rooms[2], node).command.back(), std::string(node).starts_with("ingest") ? "/input/ingest.py"
                                                                                                : "/input/run.py");
  }
  for (const char* node : {"score_users", "create_activated_audiences", "get_lookalike_audience",
                           "view_published_activated_audiences", "compute_audience_sizes"}) {
    EXPECT_FALSE(task_of(rooms[2], node).minimum_container_memory_size.has_value()) << node;
  }

  // The report copy: logs on, no resources, the one upstream dependency.
  const auto task = task_of(rooms[2], "ingest_audiences_report");
  // The command reads from /input/upstream, so the mount has to be called "upstream" as checked
  // next. The node has no script of its own: it just copies the report out of the ingest's result.
  EXPECT_EQ(task.command, (std::vector<std::string>{"cp", "/input/upstream/report.json", "/output/report.json"}));
  EXPECT_EQ(mounts_of(rooms[2], "ingest_audiences_report"),
            (std::vector<std::string>{"upstream<-ingest_audiences"}));
  EXPECT_EQ(task.output_path, "/output");
  // Logs are on in both cases here, unlike for the nodes that run the project's scripts.
  EXPECT_TRUE(task.include_logs_on_error && task.include_logs_on_success);
  EXPECT_FALSE(task.minimum_container_memory_size || task.extra_chunk_cache_size_to_available_memory_ratio);
  const auto& report = branch_of(rooms[2], "ingest_audiences_report");
  EXPECT_EQ(report.dependencies, (std::vector<std::string>{"ingest_audiences"}));
  EXPECT_EQ(report.output_format, proto::ComputeNodeFormat::Zip);
  EXPECT_EQ(report.attestation_specification_id, "attestation_specification-python");
  EXPECT_EQ(report.protocol->version, 2u);
}

// Grants are written in the short form that describe gives, in the order the compiler adds them.
// The order is also used below: the first eleven entries make up the agency's list, so a grant
// inserted among them reaches the agency's expectation too.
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
// The publisher gets the view of the modelled insights, not the modelled insights themselves, and
// writes the four leaves of its own data. The activated audiences reach it through views or the
// lookalike audience, not through a grant on the leaf.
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
// The observer lacks "update status", which the other three roles have, and can run and read a
// single computation.
const std::vector<std::string> kObserverGrants = {"retrieve data room", "retrieve published datasets",
                                                  "execute consentless_overlap_insights",
                                                  "retrieve consentless_overlap_insights"};
// Cuts the advertiser's list before its first leaf grant. What remains is 3 general grants and 4
// computations with 2 grants each, 3 + 8 = 11, so in v0 the agency can run and read but not write
// data.
const std::vector<std::string> kAgencyGrants(kAdvertiserGrants.begin(), kAdvertiserGrants.begin() + 11);

// Filled by position in grants_of, so the order of the four members must stay as it is: all have
// the same type and a swap would still compile.
struct RoleGrants {
  std::vector<std::string> advertiser, publisher, observer, agency;
};

// v1 lets every role run "compute_audience_sizes" and the agency write the
// activated audiences; v2 adds the audiences' ingest report for the
// advertiser side.
RoleGrants grants_of(int format) {
  if (format == 0) return {kAdvertiserGrants, kPublisherGrants, kObserverGrants, kAgencyGrants};
  // Takes its list by value, so the shared constants stay unchanged. The anchor entry has to be in
  // the list, since after + 1 would otherwise step past its end; the publisher's and the
  // observer's lists both contain it.
  auto with_sizes = [](std::vector<std::string> grants) {
    const auto after = std::find(grants.begin(), grants.end(), "retrieve consentless_overlap_insights");
    // Just the right to execute is added, without the matching "retrieve". The advertiser and the
    // agency hold both from v0 on, so they don't go through this helper.
    grants.insert(after + 1, "execute compute_audience_sizes");
    return grants;
  };
  RoleGrants grants{kAdvertiserGrants, with_sizes(kPublisherGrants), with_sizes(kObserverGrants),
                    concat({kAgencyGrants, {"leaf activated_audiences.json"}})};
  if (format == 2) {
    // Works on pointers to change the lists in place. Two grants each take the advertiser from 15
    // to 17 and the agency from 12 to 14.
    for (auto* list : {&grants.advertiser, &grants.agency}) {
      list->insert(list->end(), {"execute ingest_audiences_report", "retrieve ingest_audiences_report"});
    }
  }
  return grants;
}

// Tries the four settings of the two switches in four formats, comparing whole lists in order, so
// that a grant given to the wrong role fails as surely as a missing one.
TEST(LookalikeMediaV0Compile, RolePermissionsAndTheTwoFlags) {
  struct Row {
    std::string audit_log;
    std::string development;
    // Shared by the advertiser, the observer and the agency. The publisher has a list of its own
    // because the development grant goes to that role alone.
    std::vector<std::string> everyone_extra;
    std::vector<std::string> publisher_extra;
  };
  const std::vector<Row> rows = {
      {"false", "false", {}, {}},
      {"true", "false", {"audit log"}, {"audit log"}},
      {"false", "true", {}, {"development"}},
      {"true", "true", {"audit log"}, {"audit log", "development"}},
  };
  for (int format : {0, 1, 2, 3}) {
    // Format 3 has to be lowered to 2: grants_of adds the ingest report's grants for exactly 2, so
    // passing 3 would leave them out of the expectation.
    const RoleGrants grants = grants_of(std::min(format, 2));
    for (const Row& row : rows) {
      // The extra grants are expected at the end of each list, audit log before development,
      // whichever way the record orders the two switches.
      const auto room = compiled(
          {{"enableAuditLogRetrieval", row.audit_log}, {"enableDevComputations", row.development}}, format);
      const std::string label = format_name(format) + " " + row.audit_log + "/" + row.development;
      EXPECT_EQ(permissions_of(room, "permission_advertiser_adv@x"), concat({grants.advertiser, row.everyone_extra}))
          << label;
      EXPECT_EQ(permissions_of(room, "permission_publisher_pub@x"), concat({grants.publisher, row.publisher_extra}))
          << label;
      EXPECT_EQ(permissions_of(room, "permission_observer_obs@x"), concat({grants.observer, row.everyone_extra}))
          << label;
      EXPECT_EQ(permissions_of(room, "permission_agency_agency@x"), concat({grants.agency, row.everyone_extra}))
          << label;
    }
  }
  // The counts the formats are known by: advertiser, publisher, observer,
  // agency without the two flags.
  const std::vector<std::vector<std::size_t>> counts = {{15, 15, 4, 11}, {15, 16, 5, 12}, {17, 16, 5, 14}};
  // Checks the expected lists themselves, not a compiled room. For v1 the publisher goes from 15
  // to 16 and the observer from 4 to 5 by the sizes grant, the agency from 11 to 12 by the leaf.
  // An edit to a shared list shows here.
  for (int format : {0, 1, 2}) {
    const RoleGrants grants = grants_of(format);
    EXPECT_EQ((std::vector<std::size_t>{grants.advertiser.size(), grants.publisher.size(), grants.observer.size(),
                                        grants.agency.size()}),
              counts[format])
        << format_name(format);
  }
}

// Compares encoded bytes, so even a difference the other tests don't look at would be found.
TEST(LookalikeMediaV0Compile, DownloadAndOverlapSwitchesChangeNothing) {
  for (int format : {0, 1, 2}) {
    const auto reference = proto::encode_length_delimited(compiled({}, format));
    // A second compile of the same input must give the same bytes. Without that, the comparisons
    // below could fail for reasons that have nothing to do with the switches.
    EXPECT_EQ(reference, proto::encode_length_delimited(compiled({}, format)));
    for (const char* name : {"enableDownloadByPublisher", "enableDownloadByAdvertiser", "enableDownloadByAgency",
                             "enableOverlapInsights"}) {
      // Both values are tried, so the result doesn't depend on which of them the record already
      // holds.
      for (const char* value : {"true", "false"}) {
        EXPECT_EQ(proto::encode_length_delimited(compiled({{name, value}}, format)), reference)
            << format_name(format) << " " << name << " " << value;
      }
    }
  }
}

TEST(LookalikeMediaV0Compile, HashedMatchingIdsAreValidatedAsDigests) {
  // v0 and v1 keep each (matching id, audience type) pair once; v2 has no
  // table rule, so repeated pairs pass its validation.
  const std::string keyed = R"("table":{"uniqueness":{"uniqueKeys":[{"columns":[0,1]}]}})";
  // The two configurations differ in one member, the hash setting. They are searched as text, so
  // the patterns also depend on the order of members and on there being no spaces in the JSON.
  for (int format : {0, 1, 2}) {
    const auto plain =
        content_of(compiled({{"matchingIdFormat", R"("EMAIL")"}}, format), "audiences_validation_config");
    const auto hashed = content_of(
        compiled({{"matchingIdFormat", R"("EMAIL")"}, {"hashMatchingIdWith", R"("SHA256_HEX")"}}, format),
        "audiences_validation_config");
    const std::string label = format_name(format);
    EXPECT_NE(plain.find(R"("formatType":"EMAIL")"), std::string::npos) << plain;
    // The digest's format replaces the one chosen by matchingIdFormat. A value that is already
    // hashed would not pass as an email address, so the old format must be gone and not merely
    // joined by the new one.
    EXPECT_EQ(hashed.find(R"("EMAIL")"), std::string::npos) << hashed;
    EXPECT_NE(hashed.find(R"("formatType":"HASH_SHA256_HEX")"), std::string::npos) << hashed;
    for (const auto& config : {plain, hashed}) {
      // Together with the next line this says exactly one of the two forms is present: the unique
      // pair of columns 0 and 1 below v2, an empty table rule in v2. Hashing makes no difference
      // to it.
      EXPECT_EQ(config.find(keyed) != std::string::npos, format < 2) << label << " " << config;
      EXPECT_EQ(config.find(R"("table":{})") != std::string::npos, format == 2) << label << " " << config;
    }
  }
}

// Shows which error is reported when several are present, and that the specification ids
// themselves are not compared with each other.
TEST(LookalikeMediaV0Compile, EnclaveSpecifications) {
  const std::string kBase64Error = "Failed to decode attestation specification: ";
  // The id and the base64 text go in unescaped, so neither may contain a quote. The worker
  // protocol is 1 for both enclaves here, so it can't be used to tell them apart.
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
    // Every format fails alike, before any participant check.
    for (int format : {0, 1, 2, 3}) {
      Members changes = row.changes;
      // Emptying the advertiser list adds a second error, one that alone would give a "User ..."
      // message. Since the enclave error is still the one returned, the specifications must be
      // read before the participants are checked.
      changes.push_back({"advertiserEmails", "[]"});
      auto room = compile_format(format, changes);
      ASSERT_FALSE(room.has_value()) << row.changes.front().second;
      // The wording of a protobuf error isn't fixed by this test. It just has to exist and be
      // neither the base64 error nor a participant error, which is enough to tell which step
      // failed.
      if (row.expected_prefix.empty()) {
        EXPECT_FALSE(room.error().message.starts_with(kBase64Error)) << room.error().message;
        EXPECT_FALSE(room.error().message.starts_with("User ")) << room.error().message;
        EXPECT_FALSE(room.error().message.empty());
      } else {
        EXPECT_TRUE(room.error().message.starts_with(row.expected_prefix)) << room.error().message;
      }
    }
  }
  // The same id twice gives two elements of one id; nothing checks it.
  const auto twins = compiled({{"driverEnclaveSpecification", spec("same", "AA==")},
                               {"pythonEnclaveSpecification", spec("same", "AA==")}});
  const auto ids = ids_of(twins);
  ASSERT_GE(ids.size(), 2u);
  EXPECT_EQ(ids[0], "attestation_specification-same");
  EXPECT_EQ(ids[1], "attestation_specification-same");
  // With one id for both enclaves, a node's reference no longer says which of the two elements is
  // meant. The test records that the compiler accepts this and passes the id through.
  EXPECT_EQ(branch_of(twins, "score_users").attestation_specification_id, "attestation_specification-same");
}

// Expected messages are compared in full, so their wording and the way lists are printed are part
// of the contract, the same in each of the four formats.
TEST(LookalikeMediaV0Compile, ParticipantRules) {
  struct Row {
    Members changes;
    std::string message;  // "" for success
  };
  // The second row breaks two lists and gets the advertiser's message, so that check comes first.
  // The third shows that upper and lower case count as different and that the list is printed with
  // quotes escaped. A repeat within one role is allowed, while an address in two roles is not.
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
    for (int format : {0, 1, 2, 3}) {
      // Calls compile_format, not compiled, because a failure is the expected result in most rows
      // and must not be recorded as a test failure.
      auto room = compile_format(format, row.changes);
      if (row.message.empty()) {
        ASSERT_TRUE(room.has_value()) << room.error().message;
      } else {
        ASSERT_FALSE(room.has_value()) << row.message;
        EXPECT_EQ(room.error().message, row.message) << format_name(format);
      }
    }
  }
  // A repeated address gives two elements with one id; empty roles give none.
  const auto room = compiled({{"publisherEmails", R"(["pub@x","pub@x"])"}, {"observerEmails", "[]"}});
  // Looks at the last four ids, where the participants stand. With the publisher doubled and no
  // observer that makes 1 + 2 + 0 + 1 = 4, and nothing of an observer is left in between.
  auto ids = ids_of(room);
  EXPECT_EQ(std::vector<std::string>(ids.end() - 4, ids.end()),
            (std::vector<std::string>{"permission_advertiser_adv@x", "permission_publisher_pub@x",
                                      "permission_publisher_pub@x", "permission_agency_agency@x"}));
}

// The other tests call each format's compile directly. This one starts from the versioned JSON
// text and expects the same bytes, which shows that the version tag leads to the right compiler
// and that the output is length-delimited.
TEST(LookalikeMediaV0Compile, CompileDcrRoutesEachFormat) {
  for (int format : {0, 1, 2}) {
    auto bytes = compiler::compile_lookalike_media_data_room_serialized(versioned(format_name(format), room_text()));
    ASSERT_TRUE(bytes.has_value()) << bytes.error().message;
    EXPECT_EQ(*bytes, proto::encode_length_delimited(compiled({}, format))) << format_name(format);
  }
}

// Covers what format v3 adds around v2's graph: rate limits on the leaves and switches given as a
// list of features.
TEST(LookalikeMediaV3ComputeV0Compile, FormatV2GraphWithLeafWindowsAndFeatureGrants) {
  // Without rate limiting the room is the v2 room of the same members and
  // switches, byte for byte.
  for (const auto& [audit, development] : std::vector<std::pair<std::string, std::string>>{
           {"false", "false"}, {"true", "false"}, {"false", "true"}, {"true", "true"}}) {
    // For format 3 compile_format turns these into features, for format 2 they stay members of the
    // record. Equal bytes show that the two ways of asking mean the same.
    const Members switches = {{"enableAuditLogRetrieval", audit}, {"enableDevComputations", development}};
    EXPECT_EQ(proto::encode_length_delimited(compiled(switches, 3)),
              proto::encode_length_delimited(compiled(switches, 2)))
        << audit << "/" << development;
  }

  const std::vector<std::string> leaves = {"audiences", "matching", "segments", "demographics", "embeddings",
                                           "activated_audiences.json"};
  struct Row {
    Members changes;
    // Seconds first, then the number of executions. It is dereferenced without a check below, so
    // each row has to set it.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> window;
  };
  // The first row gives no limits and gets the defaults, 604800 seconds (7 days of 86400) and 10
  // executions. The second shows that 0 is kept and not taken as "not set", which would bring the
  // default back.
  for (const Row& row : std::vector<Row>{
           {{}, std::pair<std::uint32_t, std::uint32_t>{604800, 10}},  // the payload's defaults
           // A window of 0 goes in as it is.
           {{{"rateLimitPublishDataWindowSeconds", "0"}, {"rateLimitPublishDataNumPerWindow", "3"}},
            std::pair<std::uint32_t, std::uint32_t>{0, 3}},
       }) {
    auto room = compile_compute_v0(row.changes, {"ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET"});
    ASSERT_TRUE(room.has_value()) << room.error().message;
    for (const auto& element : elements_of(*room)) {
      // Specifications, permissions and the authentication method are elements too but not compute
      // nodes, so they are passed over before std::get could throw.
      if (!element.element || !std::holds_alternative<proto::ComputeNode>(*element.element)) continue;
      const auto& node = std::get<proto::ComputeNode>(*element.element);
      const bool leaf = std::find(leaves.begin(), leaves.end(), element.id) != leaves.end();
      // Compares presence both ways: a leaf without a limit fails, and so does a limit on another
      // node. The parameter node is not in the list of leaves and must stay unlimited.
      ASSERT_EQ(node.rate_limiting.has_value(), leaf) << element.id;
      if (!leaf) continue;
      ASSERT_TRUE(node.rate_limiting->method.has_value());
      const auto& window = std::get<proto::WindowRateLimitingConfig>(*node.rate_limiting->method);
      EXPECT_EQ(std::make_pair(window.time_window_seconds, window.num_max_executions), *row.window) << element.id;
    }
  }

  // A flag counts as a whole entry, once however often it stands.
  struct FlagRow {
    std::vector<std::string> features;
    std::vector<std::size_t> counts;  // advertiser, publisher, observer, agency
  };
  // The base is v2's 17, 16, 5, 14. The development feature adds one to the publisher, and naming
  // it twice adds no more. Another case, a trailing space or a shortened name adds nothing. With
  // the audit log as well, each role gains one and the publisher two: 18, 18, 6, 15.
  for (const FlagRow& row : std::vector<FlagRow>{
           {{"ENABLE_DEV_COMPUTATIONS"}, {17, 17, 5, 14}},
           {{"ENABLE_DEV_COMPUTATIONS", "ENABLE_DEV_COMPUTATIONS"}, {17, 17, 5, 14}},
           {{"enable_dev_computations", "ENABLE_DEV_COMPUTATIONS ", "ENABLE_AUDIT_LOG"}, {17, 16, 5, 14}},
           {{"ENABLE_AUDIT_LOG_RETRIEVAL", "ENABLE_DEV_COMPUTATIONS", "ENABLE_AUDIT_LOG_RETRIEVAL"}, {18, 18, 6, 15}},
       }) {
    auto room = compile_compute_v0({}, row.features);
    ASSERT_TRUE(room.has_value()) << room.error().message;
    std::vector<std::size_t> counts;
    // The order of the ids has to match the order of the expected counts: advertiser, publisher,
    // observer, agency.
    for (const char* id : {"permission_advertiser_adv@x", "permission_publisher_pub@x", "permission_observer_obs@x",
                           "permission_agency_agency@x"}) {
      counts.push_back(permissions_of(*room, id).size());
    }
    EXPECT_EQ(counts, row.counts) << json_texts(row.features);
  }
}

// Uses the builder directly, without compiling a room, to pin down the two helpers on small input.
TEST(LookalikeMediaV0Builders, IngestNodesAndGrants) {
  const auto room = room_of();
  // The versions 7 and 8 are deliberately unlike the 1 and 2 of the specifications above, so the
  // test can tell that the nodes take them from the builder. The same goes for the ids ending in
  // -d and -p.
  DataRoomBuilder builder{"attestation_specification-d", "attestation_specification-p", {}, {}, graph_members(room),
                          7, 8};
  // One call appends two elements, the script before the node that mounts it. The script goes to
  // the driver enclave with version 7 and the ingest to the Python enclave with version 8.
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

  // Each row pairs a permission with six flags. Empty braces leave the flags false, so "x" should
  // reach nobody, while all true should give "y" to the four roles.
  add_role_permissions(builder.permissions,
                       {{proto::Permission::leaf_crud("x"), {}},
                        {proto::Permission::leaf_crud("y"), {true, true, true, true, true, true}}});
  for (const auto* list : {&builder.permissions.advertiser, &builder.permissions.publisher,
                           &builder.permissions.observer, &builder.permissions.agency}) {
    // A size of exactly 1 proves two things: "x" was left out, and "y" was added once per role
    // although all six flags are set.
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ(describe(list->front()), "leaf y");
  }
}

}  // namespace
}  // namespace lookalike_media_v0_compile_test
}  // namespace tamric::lookalike_media::v0
