/*
 * Checks the configuration elements that the environment builders append to a vector: two static
 * content nodes, a creation container and a report container, then the separate activation script
 * node and the command that runs through it. Tests unwrap an element in steps: branch_of gives the
 * branch, static_content_of or task_of decodes its config bytes, and the expect helpers compare
 * the remaining fields. Elements are looked up by index, so the order in which a builder appends
 * them is part of what is tested.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "environment/env.h"
#include "proto/codec.h"
#include "templates/embedded.h"

namespace tamric::environment {
namespace environment_env_test {
namespace {

// The two scripts come from their own template files; the builders need
// them, so these tests wait until they are embedded.
bool scripts_embedded() {
  // Both templates have to be present, because one creation call and one activation call each
  // embed the text of a different script.
  return templates::contains("environment/env_creation.py") && templates::contains("environment/env_activation.sh");
}
// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper
// function it would leave the helper and the test would run on.
#define REQUIRE_SCRIPTS()                                                              \
  if (!scripts_embedded()) GTEST_SKIP() << "environment scripts are not embedded yet"

// Holds copies of the id and the branch, so it stays usable after the element vector is cleared or
// grows.
struct Branch {
  std::string id;
  proto::ComputeNodeBranch branch;
};

// The element's id equals its node's name; the node is a branch without
// rate limiting.
Branch branch_of(const proto::ConfigurationElement& element) {
  // An unset element and an element of another case both end up as a null pointer here, so one
  // check covers the two.
  const auto* node = element.element ? std::get_if<proto::ComputeNode>(&*element.element) : nullptr;
  // ADD_FAILURE records the failure without returning. The ASSERT macros cannot be used in a
  // function that returns a value, hence the second test of the same pointer, which hands back an
  // empty branch.
  if (node == nullptr) ADD_FAILURE() << element.id << " is not a compute node";
  if (node == nullptr) return {element.id, {}};
  EXPECT_EQ(node->node_name, element.id);
  EXPECT_FALSE(node->rate_limiting.has_value()) << element.id;
  const auto* branch = node->node ? std::get_if<proto::ComputeNodeBranch>(&*node->node) : nullptr;
  if (branch == nullptr) ADD_FAILURE() << element.id << " is not a branch";
  if (branch == nullptr) return {element.id, {}};
  return {element.id, *branch};
}

std::string static_content_of(const Branch& b) {
  auto config = proto::decode_length_delimited<proto::StaticContentConfiguration>(b.branch.config);
  if (!config.has_value()) ADD_FAILURE() << b.id << ": " << config.error().text();
  if (!config.has_value() || !config->configuration) return "<none>";
  const auto* content = std::get_if<proto::StaticContent>(&*config->configuration);
  return content == nullptr ? "<empty case>" : content->content;
}

// Gives an empty task when decoding fails or no task is set. Only the decoding error is recorded
// here; an unset task shows up when the caller compares the fields.
proto::ContainerTaskConfiguration task_of(const Branch& b) {
  auto config = proto::decode_length_delimited<proto::ContainerWorkerConfiguration>(b.branch.config);
  if (!config.has_value()) ADD_FAILURE() << b.id << ": " << config.error().text();
  if (!config.has_value() || !config->task) return {};
  return *config->task;
}

// The version 3 and the id "static-spec" are fixed here, so a test that uses this helper must pass
// the same two values to the builder.
void expect_static_content(const Branch& b, const std::string& content) {
  EXPECT_EQ(static_content_of(b), content) << b.id;
  EXPECT_TRUE(b.branch.dependencies.empty()) << b.id;
  EXPECT_EQ(b.branch.output_format, proto::ComputeNodeFormat::Raw) << b.id;
  // Guards the dereference below. ASSERT returns from this helper only, so the calling test goes
  // on after a failure.
  ASSERT_TRUE(b.branch.protocol.has_value()) << b.id;
  EXPECT_EQ(b.branch.protocol->version, 3u) << b.id;
  EXPECT_EQ(b.branch.attestation_specification_id, "static-spec") << b.id;
}

// Counterpart for the container nodes, with version 7 and "python-spec" as the values the tests
// must pass. Dependencies are compared as a vector, so their order counts as well.
void expect_container(const Branch& b, const std::vector<std::string>& dependencies) {
  EXPECT_EQ(b.branch.dependencies, dependencies) << b.id;
  EXPECT_EQ(b.branch.output_format, proto::ComputeNodeFormat::Zip) << b.id;
  ASSERT_TRUE(b.branch.protocol.has_value()) << b.id;
  EXPECT_EQ(b.branch.protocol->version, 7u) << b.id;
  EXPECT_EQ(b.branch.attestation_specification_id, "python-spec") << b.id;
}

using Mounts = std::vector<std::pair<std::string, std::string>>;
// Turns the mount points into pairs of path and dependency, which compare as one vector and which
// gtest can print. Order is kept, so a reordered mount list fails the comparison.
Mounts mounts_of(const proto::ContainerTaskConfiguration& t) {
  Mounts out;
  for (const auto& m : t.mount_points) out.emplace_back(m.path, m.dependency);
  return out;
}

// The prefix is joined with no separator added or removed: "node_" plus "_env_activation_script"
// gives two underscores in a row. The first argument names the four creation nodes, the second
// only the activation script.
TEST(EnvironmentNodes, IdsArePlainConcatenations) {
  auto ids = CustomEnvironmentNodes::of("pv_media_dcr_python", "node_");
  EXPECT_EQ(ids.creation_script, "pv_media_dcr_python_env_creation_script");
  EXPECT_EQ(ids.requirements, "pv_media_dcr_python_env_requirements");
  EXPECT_EQ(ids.create, "pv_media_dcr_python_env_create");
  EXPECT_EQ(ids.report, "pv_media_dcr_python_env_report");
  EXPECT_EQ(ids.activation_script, "node__env_activation_script");
  EXPECT_EQ(env_report_node_id("e_"), "e__env_report");
}

TEST(EnvironmentNodes, CreationNodes) {
  REQUIRE_SCRIPTS();
  // Starts with one element already present to show that the builder appends behind it: 1 + 4
  // gives the 5 expected below.
  std::vector<proto::ConfigurationElement> elements(1);
  elements[0].id = "existing";
  add_environment_creation_nodes("env_", elements, "pandas==2.2.2\nnumpy\n", "static-spec", 3, "python-spec", 7,
                                 std::nullopt, std::nullopt);
  // Must be an ASSERT, since the indexing up to elements[4] would read past the end of a shorter
  // vector.
  ASSERT_EQ(elements.size(), 5u);
  EXPECT_EQ(elements[0].id, "existing");

  auto script = branch_of(elements[1]);
  EXPECT_EQ(script.id, "env__env_creation_script");
  expect_static_content(script, std::string(templates::get("environment/env_creation.py")));

  auto requirements = branch_of(elements[2]);
  EXPECT_EQ(requirements.id, "env__env_requirements");
  expect_static_content(requirements, "pandas==2.2.2\nnumpy\n");

  auto create = branch_of(elements[3]);
  EXPECT_EQ(create.id, "env__env_create");
  // The creation container depends on exactly the two static nodes before it, and its mounts refer
  // to the same two ids. An id that differed between the two lists would leave a mount without its
  // dependency.
  expect_container(create, {"env__env_creation_script", "env__env_requirements"});
  auto create_task = task_of(create);
  EXPECT_EQ(create_task.command, (std::vector<std::string>{"python", "/input/env_creation.py"}));
  EXPECT_EQ(mounts_of(create_task),
            (Mounts{{"env_creation.py", "env__env_creation_script"}, {"requirements.txt", "env__env_requirements"}}));
  EXPECT_EQ(create_task.output_path, "/output");
  EXPECT_TRUE(create_task.include_logs_on_error);
  EXPECT_TRUE(create_task.include_logs_on_success);
  EXPECT_FALSE(create_task.minimum_container_memory_size.has_value());
  EXPECT_FALSE(create_task.extra_chunk_cache_size_to_available_memory_ratio.has_value());
  // A network rule is expected on the creation container, while the report container further down
  // must have none.
  ASSERT_TRUE(create_task.network_access.has_value());
  ASSERT_TRUE(create_task.network_access->rule.has_value());
  EXPECT_EQ(create_task.network_access->rule->index(), 0u);  // unrestricted

  auto report = branch_of(elements[4]);
  EXPECT_EQ(report.id, "env__env_report");
  // The report container depends on the creation node alone and copies one file out of that node's
  // mounted output.
  expect_container(report, {"env__env_create"});
  auto report_task = task_of(report);
  EXPECT_EQ(report_task.command,
            (std::vector<std::string>{"cp", "/input/custom_environment/report.json", "/output/report.json"}));
  EXPECT_EQ(mounts_of(report_task), (Mounts{{"custom_environment", "env__env_create"}}));
  EXPECT_EQ(report_task.output_path, "/output");
  EXPECT_TRUE(report_task.include_logs_on_error);
  EXPECT_TRUE(report_task.include_logs_on_success);
  EXPECT_FALSE(report_task.minimum_container_memory_size.has_value());
  EXPECT_FALSE(report_task.network_access.has_value());
}

// Indexes 2 and 3 are the creation and report containers; 0 and 1 are the static nodes, which have
// no task. Both containers must carry the same memory size and cache ratio.
TEST(EnvironmentNodes, MemoryAndRatioReachBothContainers) {
  REQUIRE_SCRIPTS();
  std::vector<proto::ConfigurationElement> elements;
  add_environment_creation_nodes("e", elements, "", "static-spec", 3, "python-spec", 7, 0, 0.0F);
  ASSERT_EQ(elements.size(), 4u);
  // Zero values are present, and therefore written.
  for (int i : {2, 3}) {
    auto t = task_of(branch_of(elements[i]));
    EXPECT_EQ(t.minimum_container_memory_size, std::optional<std::uint64_t>(0)) << i;
    EXPECT_EQ(t.extra_chunk_cache_size_to_available_memory_ratio, std::optional<float>(0.0F)) << i;
  }
  // The builder appends, so without this clear elements[3] would still be the report node with the
  // zero values from the first call.
  elements.clear();
  // 1 << 33 is 8589934592, which does not fit in 32 bits and would become 0 if the size were
  // narrowed on the way. 0.25 is exact in binary, so the float can be compared for equality.
  add_environment_creation_nodes("e", elements, "", "static-spec", 3, "python-spec", 7, 1ULL << 33, 0.25F);
  auto t = task_of(branch_of(elements[3]));
  EXPECT_EQ(t.minimum_container_memory_size, std::optional<std::uint64_t>(1ULL << 33));
  EXPECT_EQ(t.extra_chunk_cache_size_to_available_memory_ratio, std::optional<float>(0.25F));
}

TEST(EnvironmentNodes, EmptyRequirementsStillMakeTheNode) {
  REQUIRE_SCRIPTS();
  std::vector<proto::ConfigurationElement> elements;
  add_environment_creation_nodes("e", elements, "", "static-spec", 3, "python-spec", 7, std::nullopt, std::nullopt);
  auto requirements = branch_of(elements[1]);
  EXPECT_EQ(requirements.id, "e_env_requirements");
  // The content case with an empty content: its key and length 0.
  EXPECT_EQ(requirements.branch.config, std::string("\x02\x12\x00", 3));
}

// The builder does not look for ids that are already there. Two calls with the prefix "e" give 8
// elements, and element i has the same id as element i + 4, so a caller that needs unique ids must
// call once per prefix.
TEST(EnvironmentNodes, AddingTwiceAppendsDuplicates) {
  REQUIRE_SCRIPTS();
  std::vector<proto::ConfigurationElement> elements;
  for (int i = 0; i < 2; ++i) {
    add_environment_creation_nodes("e", elements, "x", "static-spec", 3, "python-spec", 7, std::nullopt,
                                   std::nullopt);
  }
  ASSERT_EQ(elements.size(), 8u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(elements[i].id, elements[i + 4].id);
}

TEST(EnvironmentNodes, ActivationScriptNode) {
  REQUIRE_SCRIPTS();
  std::vector<proto::ConfigurationElement> elements;
  add_environment_activation_script_node("node_a", elements, "static-spec", 3);
  ASSERT_EQ(elements.size(), 1u);
  auto script = branch_of(elements[0]);
  EXPECT_EQ(script.id, "node_a_env_activation_script");
  expect_static_content(script, std::string(templates::get("environment/env_activation.sh")));
}

// The returned command runs the activation script and passes the original script path to it as an
// argument. The mounts vector is changed in place: the caller's entry stays first and two are
// appended. No scripts need to be embedded, as the expected values hold only paths and ids.
TEST(EnvironmentNodes, Activation) {
  std::vector<proto::ContainerMountPoint> mounts = {{"run.py", "script_node"}};
  auto command = activate_environment("pv_media_dcr_python", "node", "run.py", mounts);
  EXPECT_EQ(command, (std::vector<std::string>{"bash", "/input/env_activation.sh", "/input/run.py"}));
  Mounts got;
  for (const auto& m : mounts) got.emplace_back(m.path, m.dependency);
  EXPECT_EQ(got, (Mounts{{"run.py", "script_node"},
                         {"custom_environment", "pv_media_dcr_python_env_create"},
                         {"env_activation.sh", "node_env_activation_script"}}));
}

// Pins the embedded bytes, so an edit to either template means updating these numbers. With no
// final newline, 57 line feeds make 58 lines. Converting the line ends to CRLF would add 57 bytes
// and fail the size check.
TEST(EnvironmentScripts, ExactSizesWithoutFinalNewline) {
  REQUIRE_SCRIPTS();
  auto creation = templates::get("environment/env_creation.py");
  auto activation = templates::get("environment/env_activation.sh");
  EXPECT_EQ(creation.size(), 2351u);
  EXPECT_EQ(activation.size(), 1362u);
  EXPECT_NE(creation.back(), '\n');
  EXPECT_NE(activation.back(), '\n');
  EXPECT_EQ(std::count(creation.begin(), creation.end(), '\n'), 57);
  EXPECT_EQ(std::count(activation.begin(), activation.end(), '\n'), 27);
}

}  // namespace
}  // namespace environment_env_test
}  // namespace tamric::environment
