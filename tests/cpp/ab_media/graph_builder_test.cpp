// The graph-building state of v0/v1 rooms and its node helpers; the v2/v3
// build context (Python nodes in the room's environment) and the v2/v3
// compile frame around a stand-in graph builder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ab_media/v0/graph_builder.h"
#include "ab_media/v1/features.h"
#include "ab_media/v2/build_context.h"
#include "ab_media/v2/compile.h"
#include "media_common/model_quality_participant.h"
#include "media_common/room_view.h"
#include "media_insights/fixtures.h"
#include "proto/codec.h"

namespace tamric::ab_media::v0 {
namespace ab_media_graph_builder_test {
namespace {

// Parses the fixture text into a JSON value first and converts that value to the typed payload
// second. Neither step reports an error here, so the fixture has to be valid for both.
AbMediaComputeV1 payload() {
  return json::from_value<AbMediaComputeV1>(*json::parse_value(media_insights::test::compute_payload())).value();
}

// Unwraps an element down to its branch node. std::get throws when the element or the node is of
// another kind, so a wrong kind fails the calling test. Each call also checks that the node
// carries the element's id as its name and has no rate limit. The returned reference points into
// the element, so the builder's vector must not grow while it is in use.
const proto::ComputeNodeBranch& branch_of(const proto::ConfigurationElement& element) {
  const auto& node = std::get<proto::ComputeNode>(*element.element);
  EXPECT_EQ(node.node_name, element.id);
  EXPECT_FALSE(node.rate_limiting.has_value());
  return std::get<proto::ComputeNodeBranch>(*node.node);
}

TEST(AbMediaGraphBuilder, StartsFromThePayload) {
  const auto compute = payload();
  const feature::FeatureList features;
  AbMediaGraphBuilder builder(compute, features);
  EXPECT_EQ(builder.driver_attestation_id, "attestation_specification-driver");
  EXPECT_EQ(builder.python_attestation_id, "attestation_specification-python");
  // The two workers speak different protocol versions, 1 for the driver and 2 for Python; the node
  // tests below find the same numbers in the branches.
  EXPECT_EQ(builder.driver_worker_protocol, 1u);
  EXPECT_EQ(builder.python_worker_protocol, 2u);
  EXPECT_TRUE(builder.elements.empty() && builder.python_node_names.empty());
}

TEST(AbMediaGraphBuilder, StaticContentElements) {
  const auto compute = payload();
  const feature::FeatureList features;
  AbMediaGraphBuilder builder(compute, features);
  // Empty content is a valid case and still produces an element of its own.
  builder.add_element("empty", "");
  builder.add_element("config.json", "{}");
  ASSERT_EQ(builder.elements.size(), 2u);
  // Static content shares the elements list with Python nodes but is not recorded among their
  // names.
  EXPECT_TRUE(builder.python_node_names.empty());
  for (std::size_t i = 0; i < 2; ++i) {
    const auto& branch = branch_of(builder.elements[i]);
    EXPECT_TRUE(branch.dependencies.empty());
    EXPECT_EQ(branch.output_format, proto::ComputeNodeFormat::Raw);
    EXPECT_EQ(branch.protocol->version, 1u);
    EXPECT_EQ(branch.attestation_specification_id, "attestation_specification-driver");
    // The config bytes carry a length prefix, so they have to be read with the length-delimited
    // decoder and not as a bare message.
    auto file = proto::decode_length_delimited<proto::StaticContentConfiguration>(branch.config);
    ASSERT_TRUE(file.has_value());
    // Index 0 was added with empty content and index 1 is config.json, so this also shows that
    // elements keep the order of the add calls.
    EXPECT_EQ(std::get<proto::StaticContent>(*file->configuration).content, i == 0 ? "" : "{}");
  }
}

TEST(AbMediaGraphBuilder, PythonNodes) {
  const auto compute = payload();
  struct Case {
    feature::FeatureList features;
    bool logs;
  };
  // The flag has to match exactly: the lower-case spelling and the name with a trailing space
  // leave the logs off, just like an empty list.
  for (const auto& c : std::vector<Case>{{{"ENABLE_DEBUG_MODE"}, true},
                                         {{"enable_debug_mode", "ENABLE_DEBUG_MODE "}, false},
                                         {{}, false}}) {
    AbMediaGraphBuilder builder(compute, c.features);
    builder.add_python_node({"bare", "/input/view.py", {}, {}});
    // The third member holds mounts as pairs of path and dependency, the fourth holds dependencies
    // without a mount. Since "a" stands in both, the dependency check below shows that duplicates
    // are kept.
    builder.add_python_node({"n", "/input/run.py", {{"run.py", "n_script.py"}, {"data", "a"}}, {"a", "b"}});
    // Reusing a name is accepted. The second "n" is neither rejected nor merged, so keeping names
    // unique is left to the caller.
    builder.add_python_node({"n", "/input/run.py", {}, {}});
    EXPECT_EQ(builder.python_node_names, (std::vector<std::string>{"bare", "n", "n"}));
    ASSERT_EQ(builder.elements.size(), 3u);
    EXPECT_EQ(builder.elements[2].id, "n");

    // Without mounts or listed dependencies the node depends on nothing; this builder adds no
    // environment nodes by itself, unlike the v2 context.
    const auto& bare = branch_of(builder.elements[0]);
    EXPECT_TRUE(bare.dependencies.empty());
    const auto& node = branch_of(builder.elements[1]);
    // Mounted nodes first, then the listed ones; nothing removed.
    EXPECT_EQ(node.dependencies, (std::vector<std::string>{"n_script.py", "a", "a", "b"}));
    EXPECT_EQ(node.output_format, proto::ComputeNodeFormat::Zip);
    EXPECT_EQ(node.protocol->version, 2u);
    EXPECT_EQ(node.attestation_specification_id, "attestation_specification-python");
    auto container = proto::decode_length_delimited<proto::ContainerWorkerConfiguration>(node.config);
    ASSERT_TRUE(container.has_value());
    const auto& task = *container->task;
    EXPECT_EQ(task.command, (std::vector<std::string>{"python3", "/input/run.py"}));
    ASSERT_EQ(task.mount_points.size(), 2u);
    EXPECT_EQ(task.mount_points[1].path, "data");
    // The mount path and the node behind it may differ: the output of node "a" is mounted as
    // "data".
    EXPECT_EQ(task.mount_points[1].dependency, "a");
    EXPECT_EQ(task.output_path, "/output");
    // One switch drives both flags, so logs are included for failing and succeeding runs alike or
    // for neither.
    EXPECT_EQ(task.include_logs_on_error, c.logs);
    EXPECT_EQ(task.include_logs_on_success, c.logs);
    EXPECT_FALSE(task.minimum_container_memory_size || task.extra_chunk_cache_size_to_available_memory_ratio ||
                 task.network_access);
  }
}

TEST(AbMediaGraphBuilder, GrantsAndDiagnosticNodes) {
  const auto compute = payload();
  const feature::FeatureList features;
  AbMediaGraphBuilder builder(compute, features);
  const auto permission = proto::Permission::execute_compute("x");
  // Empty marks are all false, so this grant reaches nobody.
  builder.grant_permissions({{permission, {}}});
  EXPECT_TRUE(builder.advertiser_permissions.empty() && builder.model_quality_permissions.empty());
  // Marks go by position: the first is the advertiser, the second the publisher, the fifth the
  // data partner and the sixth model quality, with observer and agency in between. The second
  // grant marks positions two and five, so "y" reaches the publisher and the data partner only.
  builder.grant_permissions({{permission, {true, true, true, true, true, true}},
                             {proto::Permission::retrieve_compute_result("y"), {false, true, false, false, true, false}},
                             {permission, {false, true, false, false, false, false}}});
  const std::vector<proto::Permission> one{permission};
  EXPECT_EQ(builder.advertiser_permissions, one);
  EXPECT_EQ(builder.observer_permissions, one);
  EXPECT_EQ(builder.agency_permissions, one);
  EXPECT_EQ(builder.model_quality_permissions, one);
  // The publisher is marked in all three grants and ends up with x, y, x: grants are appended in
  // call order and a repeated permission is not dropped.
  EXPECT_EQ(builder.publisher_permissions,
            (std::vector<proto::Permission>{permission, proto::Permission::retrieve_compute_result("y"), permission}));
  EXPECT_EQ(builder.data_partner_permissions,
            (std::vector<proto::Permission>{permission, proto::Permission::retrieve_compute_result("y")}));

  // One node name expands to two side nodes, with the suffixes "_log" and "_timer_report". Each
  // gets execute before retrieve, which makes four grants.
  const auto grants = diagnostic_node_grants("compute_overlap");
  const std::vector<proto::Permission> expected = {
      proto::Permission::execute_compute("compute_overlap_log"),
      proto::Permission::retrieve_compute_result("compute_overlap_log"),
      proto::Permission::execute_compute("compute_overlap_timer_report"),
      proto::Permission::retrieve_compute_result("compute_overlap_timer_report")};
  // Stops the test on a size mismatch, because the loop reads expected at the positions of grants.
  ASSERT_EQ(grants.size(), expected.size());
  for (std::size_t i = 0; i < grants.size(); ++i) {
    EXPECT_EQ(grants[i].permission, expected[i]);
    // The sixth mark is false, so these grants give the model quality participant no access to the
    // diagnostic nodes.
    EXPECT_EQ(grants[i].marks, (media_common::ParticipantMarks{true, true, true, true, true, false}));
  }
}

TEST(AbMediaV1Features, Predicates) {
  using FL = feature::FeatureList;
  EXPECT_TRUE(v1::is_remarketing_enabled(FL{"X", "ENABLE_REMARKETING"}));
  EXPECT_FALSE(v1::is_remarketing_enabled(FL{"ENABLE_REMARKETING "}));
  EXPECT_TRUE(v1::is_lookalike_audiences_enabled(FL{"ENABLE_LOOKALIKE_AUDIENCES"}));
  // A prefix of the flag name does not count; the whole name has to be there.
  EXPECT_FALSE(v1::is_lookalike_audiences_enabled(FL{"ENABLE_LOOKALIKE"}));
  EXPECT_TRUE(v1::is_rule_based_audiences_enabled(FL{"ENABLE_RULE_BASED_AUDIENCES"}));
  // Model evaluation needs two flags. Its own flag alone yields false, and adding
  // ENABLE_LOOKALIKE_AUDIENCES in the next check yields true.
  EXPECT_FALSE(v1::is_model_performance_evaluation_enabled(FL{"ENABLE_MODEL_PERFORMANCE_EVALUATION"}));
  EXPECT_TRUE(v1::is_model_performance_evaluation_enabled(
      FL{"ENABLE_LOOKALIKE_AUDIENCES", "ENABLE_MODEL_PERFORMANCE_EVALUATION"}));
}

}  // namespace
}  // namespace ab_media_graph_builder_test
}  // namespace tamric::ab_media::v0

namespace tamric::ab_media::v2 {
namespace ab_media_v2_build_context_test {
namespace {

using media_insights::test::compute_payload;
using media_insights::test::Members;
using Ids = std::vector<std::string>;
using Context = AbMediaBuildContext<AbMediaComputeV3>;

// The changes pair a member name with raw JSON text, so "[]" is an empty list and not a string. On
// a parse error the test is marked as failed and an empty payload is returned, so the caller goes
// on without reading a missing value.
AbMediaComputeV3 payload(const Members& changes = {}) {
  auto compute = json::from_str<AbMediaComputeV3>(compute_payload(changes));
  if (!compute.has_value()) ADD_FAILURE() << compute.error().display();
  return compute.has_value() ? *compute : AbMediaComputeV3{};
}

// Makes the same checks as the v0 helper. The tests here call it after their last added element,
// because a growing elements vector would leave the returned reference dangling.
const proto::ComputeNodeBranch& branch_of(const proto::ConfigurationElement& element) {
  const auto& node = std::get<proto::ComputeNode>(*element.element);
  EXPECT_EQ(node.node_name, element.id);
  EXPECT_FALSE(node.rate_limiting.has_value());
  return std::get<proto::ComputeNodeBranch>(*node.node);
}

// Returns a copy because the decoded container lives only inside this function. When decoding
// fails, the failure is recorded and an empty task comes back, so the caller's checks can still
// run.
proto::ContainerTaskConfiguration task_of(const proto::ComputeNodeBranch& branch) {
  auto container = proto::decode_length_delimited<proto::ContainerWorkerConfiguration>(branch.config);
  EXPECT_TRUE(container.has_value());
  return container.has_value() ? *container->task : proto::ContainerTaskConfiguration{};
}

// Lists the ids in the order of insertion, so one comparison covers order and duplicates as well
// as presence.
Ids element_ids(const Context& context) {
  Ids ids;
  for (const auto& element : context.elements) ids.push_back(element.id);
  return ids;
}

TEST(AbMediaBuildContext, PythonNodeInTheEnvironment) {
  const auto compute = payload();
  struct Case {
    feature::FeatureList features;
    bool logs;
  };
  for (const auto& c : std::vector<Case>{{{"ENABLE_DEBUG_MODE"}, true}, {{"ENABLE_DEBUG_MODE "}, false}, {{}, false}}) {
    Context context(compute, c.features);
    // No further dependencies are passed, so whatever the node depends on beyond its two mounts
    // was added by the context. The call can fail, hence the assertion before the elements are
    // read.
    ASSERT_TRUE(context.add_python_node({"N", "/input/run.py", {{"run.py", "N_script.py"}, {"config.json", "config.json"}}})
                    .has_value());
    // The activation script is an element of its own, named after the node and placed before it.
    // It is absent from python_node_names, which holds only the node itself.
    EXPECT_EQ(element_ids(context), (Ids{"N_env_activation_script", "N"}));
    EXPECT_EQ(context.python_node_names, Ids{"N"});

    const auto& activation = branch_of(context.elements[0]);
    EXPECT_EQ(activation.output_format, proto::ComputeNodeFormat::Raw);
    EXPECT_EQ(activation.attestation_specification_id, "attestation_specification-driver");
    EXPECT_TRUE(activation.dependencies.empty());

    const auto& node = branch_of(context.elements[1]);
    // The caller's mounts come first, then the shared environment node, then this node's own
    // activation script. The environment node is only referred to: the ids above show that the
    // call adds no element for it.
    EXPECT_EQ(node.dependencies,
              (Ids{"N_script.py", "config.json", "pv_media_dcr_python_env_create", "N_env_activation_script"}));
    EXPECT_EQ(node.output_format, proto::ComputeNodeFormat::Zip);
    EXPECT_EQ(node.protocol->version, 2u);
    EXPECT_EQ(node.attestation_specification_id, "attestation_specification-python");
    const auto task = task_of(node);
    // bash runs the activation script and hands it the path of the real script as its argument,
    // where v0 nodes call python3 directly.
    EXPECT_EQ(task.command, (Ids{"bash", "/input/env_activation.sh", "/input/run.py"}));
    Ids mounts;
    // Joins both halves of a mount into one string, so a single comparison covers path, dependency
    // and order.
    for (const auto& mount : task.mount_points) mounts.push_back(mount.path + "<-" + mount.dependency);
    EXPECT_EQ(mounts, (Ids{"run.py<-N_script.py", "config.json<-config.json",
                           "custom_environment<-pv_media_dcr_python_env_create",
                           "env_activation.sh<-N_env_activation_script"}));
    EXPECT_EQ(task.output_path, "/output");
    EXPECT_EQ(task.include_logs_on_error, c.logs);
    EXPECT_EQ(task.include_logs_on_success, c.logs);
    EXPECT_FALSE(task.minimum_container_memory_size || task.extra_chunk_cache_size_to_available_memory_ratio ||
                 task.network_access);
  }
}

TEST(AbMediaBuildContext, ScriptPathsAndMounts) {
  const auto compute = payload();
  const feature::FeatureList features;
  struct Case {
    std::string script_path;
    std::string result;  // the command's last entry, or the message
  };
  // Only the last path component is kept and placed under /input: "/input/run.py/" loses its
  // slash, "ingest.py" gains the folder and a closing "." is skipped. A path that ends in ".." or
  // has no named component fails. The name must also be valid UTF-8: \xC3\xBC is one complete
  // character, while \xFF cannot occur in UTF-8 and a lone \xC3 lacks its second byte.
  const std::vector<Case> cases = {
      {"/input/run.py/", "/input/run.py"},
      {"/input//view.py", "/input/view.py"},
      {"ingest.py", "/input/ingest.py"},
      {"/input/run.py/.", "/input/run.py"},
      {"/input/..", "Unable to get file name"},
      {"/", "Unable to get file name"},
      {"", "Unable to get file name"},
      {"./.", "Unable to get file name"},
      {"/input/r\xC3\xBCn.py", "/input/r\xC3\xBCn.py"},
      {"/input/r\xFFn.py", "Unable to convert file name to string"},
      {"/input/\xC3", "Unable to convert file name to string"},
  };
  for (const auto& c : cases) {
    Context context(compute, features);
    // Repeated dependencies stay repeated.
    auto added = context.add_python_node({"N", c.script_path, {{"a", "x"}, {"b", "x"}}});
    if (!added.has_value()) {
      EXPECT_EQ(added.error().message, c.result) << c.script_path;
      // The activation element stays; nothing else was added.
      EXPECT_EQ(element_ids(context), Ids{"N_env_activation_script"});
      // The name is recorded only for a path that was accepted. Since a failed call is not rolled
      // back, a context that returned an error should not be used to build a room.
      EXPECT_TRUE(context.python_node_names.empty());
      continue;
    }
    // Index 0 holds the activation script, so the node itself sits at index 1.
    const auto& node = branch_of(context.elements.at(1));
    EXPECT_EQ(task_of(node).command.back(), c.result) << c.script_path;
    EXPECT_EQ(node.dependencies,
              (Ids{"x", "x", "pv_media_dcr_python_env_create", "N_env_activation_script"}));
  }
}

TEST(AbMediaBuildContext, StaticContentAndGrants) {
  const auto compute = payload();
  const feature::FeatureList features{"ENABLE_DEBUG_MODE"};
  Context context(compute, features);
  context.add_static_content_node("empty", "");
  ASSERT_EQ(context.elements.size(), 1u);
  const auto& branch = branch_of(context.elements[0]);
  EXPECT_TRUE(branch.dependencies.empty());
  EXPECT_EQ(branch.output_format, proto::ComputeNodeFormat::Raw);
  EXPECT_EQ(branch.protocol->version, 1u);
  EXPECT_EQ(branch.attestation_specification_id, "attestation_specification-driver");
  auto file = proto::decode_length_delimited<proto::StaticContentConfiguration>(branch.config);
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(std::get<proto::StaticContent>(*file->configuration).content, "");
  EXPECT_TRUE(context.python_node_names.empty());

  const auto x = proto::Permission::execute_compute("x");
  const auto y = proto::Permission::leaf_crud("y");
  context.add_permissions({{x, {}}});
  EXPECT_TRUE(context.advertiser_permissions.empty() && context.publisher_permissions.empty() &&
              context.observer_permissions.empty() && context.agency_permissions.empty() &&
              context.data_partner_permissions.empty() && context.model_quality_permissions.empty());
  // The same mark positions apply as in v0: "x" goes to the advertiser and the publisher, "y" to
  // the publisher and, through the sixth mark, to model quality.
  context.add_permissions({{x, {true, true, false, false, false, false}},
                           {y, {false, true, false, false, false, true}}});
  EXPECT_EQ(context.advertiser_permissions, std::vector<proto::Permission>{x});
  EXPECT_EQ(context.publisher_permissions, (std::vector<proto::Permission>{x, y}));
  EXPECT_EQ(context.model_quality_permissions, std::vector<proto::Permission>{y});
  EXPECT_TRUE(context.observer_permissions.empty() && context.agency_permissions.empty() &&
              context.data_partner_permissions.empty());
}

// Stand-ins for a version's graph builder.
Status one_node_graph(Context& context) {
  context.add_static_content_node("graph_node", "x");
  // Leaves out only the sixth mark, so with this graph the frame has nothing to give the model
  // quality participant.
  context.add_permissions({{proto::Permission::execute_compute("graph_node"), {true, true, true, true, true, false}}});
  return ok();
}
Status graph_granting_model_quality(Context& context) {
  // TRY passes a failure on to the caller, so the second grant is made only on top of a complete
  // first graph.
  TRY(one_node_graph(context));
  context.add_permissions({{proto::Permission::execute_compute("graph_node"), {false, false, false, false, false, true}}});
  return ok();
}
Status failing_graph(Context& context) {
  // The element is added before the failure, which leaves the context half filled; the frame has
  // to return the message and not a room made from it.
  context.add_static_content_node("graph_node", "x");
  return fail("the graph failed");
}

TEST(AbMediaV2CompileFrame, ParticipantsAfterTheGraph) {
  const std::string quality = "permission_parvel_" + std::string(media_common::MODEL_QUALITY_PARTICIPANT_EMAIL);
  struct Case {
    feature::FeatureList features;
    Members changes;
    GraphBuilder<AbMediaComputeV3> graph;
    Ids ids;  // the room's element ids, or the one message
  };
  // Rows with two errors pin the order of the checks: the graph comes before the address lists,
  // the advertiser before the publisher, and a role conflict before missing data partner
  // addresses. Addresses are compared with case, so Pub@x does not list pub@x. With
  // ENABLE_DATA_PARTNER an empty list is accepted but an absent one fails; without the flag, given
  // addresses are ignored. The model quality element appears only when the graph granted it
  // something.
  const std::vector<Case> cases = {
      {{}, {}, one_node_graph,
       {"graph_node", "permission_advertiser_adv@x", "permission_publisher_pub@x", "permission_agency_agency@x"}},
      {{}, {{"advertiserEmails", "[]"}, {"publisherEmails", "[]"}}, one_node_graph,
       {"User adv@x is set as the main advertiser, however is not listed in the advertiser list []"}},
      {{}, {{"publisherEmails", R"(["Pub@x"])"}}, one_node_graph,
       {R"(User pub@x is set as the main publisher, however is not listed in the publisher list ["Pub@x"])"}},
      {{}, {{"observerEmails", R"(["o@x"])"}, {"agencyEmails", R"(["o@x"])"}}, one_node_graph,
       {"User o@x cannot have multiple roles"}},
      // Data partners skip the role check; each listed address is one element.
      {{"ENABLE_DATA_PARTNER"}, {{"dataPartnerEmails", R"(["pub@x","d@x","d@x"])"}}, one_node_graph,
       {"graph_node", "permission_advertiser_adv@x", "permission_publisher_pub@x", "permission_agency_agency@x",
        "permission_data_partner_pub@x", "permission_data_partner_d@x", "permission_data_partner_d@x"}},
      {{}, {{"dataPartnerEmails", R"(["d@x"])"}}, one_node_graph,
       {"graph_node", "permission_advertiser_adv@x", "permission_publisher_pub@x", "permission_agency_agency@x"}},
      {{"ENABLE_DATA_PARTNER"}, {{"dataPartnerEmails", "[]"}}, graph_granting_model_quality,
       {"graph_node", "permission_advertiser_adv@x", "permission_publisher_pub@x", "permission_agency_agency@x",
        quality}},
      {{"ENABLE_DATA_PARTNER"}, {}, one_node_graph, {"Data partner emails not provided"}},
      {{"ENABLE_DATA_PARTNER"}, {{"agencyEmails", R"(["adv@x"])"}}, one_node_graph,
       {"User adv@x cannot have multiple roles"}},
      // The graph's failure comes first.
      {{"ENABLE_DATA_PARTNER"}, {{"advertiserEmails", "[]"}}, failing_graph, {"the graph failed"}},
  };
  for (const auto& c : cases) {
    const auto compute = payload(c.changes);
    auto room = compile_with(compute, c.features, c.graph);
    if (!room.has_value()) {
      // The message is wrapped as a list of one to compare with ids, so an unexpected error and an
      // unexpected room both show up as a mismatch. The payload is printed because the rows have
      // no names.
      EXPECT_EQ(Ids{room.error().message}, c.ids) << media_insights::test::compute_payload(c.changes);
      continue;
    }
    EXPECT_EQ(media_common::test::ids_of(*room), c.ids) << media_insights::test::compute_payload(c.changes);
    EXPECT_EQ(room->id, "room-1");
    EXPECT_EQ(room->name, "Room");
    EXPECT_EQ(room->description, "Room");
  }
}

TEST(AbMediaV2CompileFrame, UserPermissionElements) {
  const auto compute = payload({{"dataPartnerEmails", R"(["d@x"])"}});
  const feature::FeatureList features{"ENABLE_DATA_PARTNER"};
  auto room = compile_with(compute, features, graph_granting_model_quality);
  ASSERT_TRUE(room.has_value()) << room.error().message;
  // Neither participant sees the extra grant made for model quality; each holds just the one
  // permission from the first grant.
  for (const std::string id : {"permission_advertiser_adv@x", "permission_data_partner_d@x"}) {
    EXPECT_EQ(media_common::test::permissions_of(*room, id), (Ids{"execute graph_node"})) << id;
  }
  // The model quality element closes the room, even after data partners.
  const auto& last = media_common::test::elements_of(*room).back();
  const auto& user = std::get<proto::UserPermission>(*last.element);
  EXPECT_EQ(user.email, media_common::MODEL_QUALITY_PARTICIPANT_EMAIL);
  EXPECT_EQ(user.authentication_method_id, "authentication_method");
  EXPECT_EQ(user.permissions, (std::vector<proto::Permission>{proto::Permission::execute_compute("graph_node")}));

  // The v2 payload compiles through the same frame.
  const auto v2 = json::from_str<AbMediaComputeV2>(compute_payload()).value();
  // Unary plus turns the captureless lambda into a plain function pointer, which is also what the
  // named graph functions above decay to.
  auto v2_room = compile_with(v2, {}, +[](AbMediaBuildContext<AbMediaComputeV2>& context) -> Status {
    context.add_static_content_node("graph_node", "x");
    return ok();
  });
  ASSERT_TRUE(v2_room.has_value());
  // This graph grants nothing, yet advertiser, publisher and agency still get their elements.
  // Those follow from the address lists, whereas the model quality element follows from the
  // grants.
  EXPECT_EQ(media_common::test::ids_of(*v2_room),
            (Ids{"graph_node", "permission_advertiser_adv@x", "permission_publisher_pub@x",
                 "permission_agency_agency@x"}));
}

}  // namespace
}  // namespace ab_media_v2_build_context_test
}  // namespace tamric::ab_media::v2
