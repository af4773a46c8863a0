/*
 * Checks that environment node ids are a given prefix joined directly to a fixed suffix.
 */
#include <gtest/gtest.h>

#include "data_science/v9/env/env.h"

namespace tamric::data_science::v9::env {
namespace {

TEST(EnvironmentNodes, IdsArePlainConcatenations) {
  auto ids = CustomEnvironmentNodes::of("pv_media_dcr_python", "node_");
  EXPECT_EQ(ids.creation_script, "pv_media_dcr_python_env_creation_script");
  EXPECT_EQ(ids.requirements, "pv_media_dcr_python_env_requirements");
  EXPECT_EQ(ids.create, "pv_media_dcr_python_env_create");
  EXPECT_EQ(ids.report, "pv_media_dcr_python_env_report");
  // Only this id uses the second argument. "node_" already ends in an underscore and the suffix
  // starts with one, so both remain.
  EXPECT_EQ(ids.activation_script, "node__env_activation_script");
  EXPECT_EQ(env_report_node_id("e_"), "e__env_report");
}

}  // namespace
}  // namespace tamric::data_science::v9::env
