// The graph-building state of v0/v1 rooms and its node helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ab_media/v0/graph_builder.h"
#include "ab_media/v1/features.h"
#include "media_insights/fixtures.h"
#include "proto/codec.h"

namespace tamric::ab_media::v0 {
namespace ab_media_graph_builder_test {
namespace {

AbMediaComputeV1 payload() {
  return json::from_value<AbMediaComputeV1>(*json::parse_value(media_insights::test::compute_payload())).value();
}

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
  EXPECT_EQ(builder.driver_worker_protocol, 1u);
  EXPECT_EQ(builder.python_worker_protocol, 2u);
  EXPECT_TRUE(builder.elements.empty() && builder.python_node_names.empty());
}

TEST(AbMediaGraphBuilder, StaticContentElements) {
  const auto compute = payload();
  const feature::FeatureList features;
  AbMediaGraphBuilder builder(compute, features);
  builder.add_element("empty", "");
  builder.add_element("config.json", "{}");
  ASSERT_EQ(builder.elements.size(), 2u);
  EXPECT_TRUE(builder.python_node_names.empty());
  for (std::size_t i = 0; i < 2; ++i) {
    const auto& branch = branch_of(builder.elements[i]);
    EXPECT_TRUE(branch.dependencies.empty());
    EXPECT_EQ(branch.output_format, proto::ComputeNodeFormat::Raw);
    EXPECT_EQ(branch.protocol->version, 1u);
    EXPECT_EQ(branch.attestation_specification_id, "attestation_specification-driver");
    auto file = proto::decode_length_delimited<proto::StaticContentConfiguration>(branch.config);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(std::get<proto::StaticContent>(*file->configuration).content, i == 0 ? "" : "{}");
  }
}

TEST(AbMediaGraphBuilder, PythonNodes) {
  const auto compute = payload();
  struct Case {
    feature::FeatureList features;
    bool logs;
  };
  for (const auto& c : std::vector<Case>{{{"ENABLE_DEBUG_MODE"}, true},
                                         {{"enable_debug_mode", "ENABLE_DEBUG_MODE "}, false},
                                         {{}, false}}) {
    AbMediaGraphBuilder builder(compute, c.features);
    builder.add_python_node({"bare", "/input/view.py", {}, {}});
    builder.add_python_node({"n", "/input/run.py", {{"run.py", "n_script.py"}, {"data", "a"}}, {"a", "b"}});
    builder.add_python_node({"n", "/input/run.py", {}, {}});
    EXPECT_EQ(builder.python_node_names, (std::vector<std::string>{"bare", "n", "n"}));
    ASSERT_EQ(builder.elements.size(), 3u);
    EXPECT_EQ(builder.elements[2].id, "n");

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
    EXPECT_EQ(task.mount_points[1].dependency, "a");
    EXPECT_EQ(task.output_path, "/output");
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
  builder.grant_permissions({{permission, {}}});
  EXPECT_TRUE(builder.advertiser_permissions.empty() && builder.model_quality_permissions.empty());
  builder.grant_permissions({{permission, {true, true, true, true, true, true}},
                             {proto::Permission::retrieve_compute_result("y"), {false, true, false, false, true, false}},
                             {permission, {false, true, false, false, false, false}}});
  const std::vector<proto::Permission> one{permission};
  EXPECT_EQ(builder.advertiser_permissions, one);
  EXPECT_EQ(builder.observer_permissions, one);
  EXPECT_EQ(builder.agency_permissions, one);
  EXPECT_EQ(builder.model_quality_permissions, one);
  EXPECT_EQ(builder.publisher_permissions,
            (std::vector<proto::Permission>{permission, proto::Permission::retrieve_compute_result("y"), permission}));
  EXPECT_EQ(builder.data_partner_permissions,
            (std::vector<proto::Permission>{permission, proto::Permission::retrieve_compute_result("y")}));

  const auto grants = diagnostic_node_grants("compute_overlap");
  const std::vector<proto::Permission> expected = {
      proto::Permission::execute_compute("compute_overlap_log"),
      proto::Permission::retrieve_compute_result("compute_overlap_log"),
      proto::Permission::execute_compute("compute_overlap_timer_report"),
      proto::Permission::retrieve_compute_result("compute_overlap_timer_report")};
  ASSERT_EQ(grants.size(), expected.size());
  for (std::size_t i = 0; i < grants.size(); ++i) {
    EXPECT_EQ(grants[i].permission, expected[i]);
    EXPECT_EQ(grants[i].marks, (media_common::ParticipantMarks{true, true, true, true, true, false}));
  }
}

TEST(AbMediaV1Features, Predicates) {
  using FL = feature::FeatureList;
  EXPECT_TRUE(v1::is_remarketing_enabled(FL{"X", "ENABLE_REMARKETING"}));
  EXPECT_FALSE(v1::is_remarketing_enabled(FL{"ENABLE_REMARKETING "}));
  EXPECT_TRUE(v1::is_lookalike_audiences_enabled(FL{"ENABLE_LOOKALIKE_AUDIENCES"}));
  EXPECT_FALSE(v1::is_lookalike_audiences_enabled(FL{"ENABLE_LOOKALIKE"}));
  EXPECT_TRUE(v1::is_rule_based_audiences_enabled(FL{"ENABLE_RULE_BASED_AUDIENCES"}));
  EXPECT_FALSE(v1::is_model_performance_evaluation_enabled(FL{"ENABLE_MODEL_PERFORMANCE_EVALUATION"}));
  EXPECT_TRUE(v1::is_model_performance_evaluation_enabled(
      FL{"ENABLE_LOOKALIKE_AUDIENCES", "ENABLE_MODEL_PERFORMANCE_EVALUATION"}));
}

}  // namespace
}  // namespace ab_media_graph_builder_test
}  // namespace tamric::ab_media::v0
