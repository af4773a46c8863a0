/*
 * Checks the functions that look up feature names in a list of strings. A table pairs each
 * single-name function with its name, and one loop tries them all against exact, altered and
 * foreign names. Functions that need two names at once and the general lookup by a given name have
 * tests of their own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "feature/flags.h"

namespace tamric::feature {
namespace feature_flags_test {
namespace {

// The length is stated apart from the name, so a slip in the spelling that changes its size is
// caught even if the function shares the slip.
struct SimpleTest {
  bool (*test)(const FeatureList&);
  std::string_view name;
  std::size_t length;
};

const SimpleTest kSimpleTests[] = {
    {has_enable_rate_limiting_on_publish_dataset, "ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET", 39},
    {has_enable_debug_mode, "ENABLE_DEBUG_MODE", 17},
    {has_enable_insights, "ENABLE_INSIGHTS", 15},
    {has_enable_data_partner, "ENABLE_DATA_PARTNER", 19},
    {has_enable_advertiser_audience_download, "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD", 35},
    {has_enable_remarketing, "ENABLE_REMARKETING", 18},
    {has_enable_lookalike_audiences, "ENABLE_LOOKALIKE_AUDIENCES", 26},
    {has_enable_rule_based_audiences, "ENABLE_RULE_BASED_AUDIENCES", 27},
    {has_enable_retargeting, "ENABLE_RETARGETING", 18},
    {has_enable_lookalike, "ENABLE_LOOKALIKE", 16},
    {has_enable_exclusion_targeting, "ENABLE_EXCLUSION_TARGETING", 26},
    {has_enable_model_performance_evaluation, "ENABLE_MODEL_PERFORMANCE_EVALUATION", 35},
    {has_enable_audit_log_retrieval, "ENABLE_AUDIT_LOG_RETRIEVAL", 26},
    {has_enable_dev_computations, "ENABLE_DEV_COMPUTATIONS", 23},
};

TEST(FeatureFlags, EachTestSeesExactlyItsName) {
  for (const auto& t : kSimpleTests) {
    EXPECT_EQ(t.name.size(), t.length) << t.name;
    std::string name(t.name);
    EXPECT_FALSE(t.test({})) << name;
    EXPECT_TRUE(t.test({name})) << name;
    // Position, unrelated neighbours and a repeated name must make no difference.
    EXPECT_TRUE(t.test({"OTHER", name, "MORE", name})) << name;
    std::string lower = name;
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_FALSE(t.test({lower, name + " ", " " + name, name.substr(0, name.size() - 1)})) << name;
    // No other test answers to this name.
    for (const auto& other : kSimpleTests) {
      if (other.name != t.name) {
        EXPECT_FALSE(other.test({name})) << other.name << " for " << name;
      }
    }
  }
}

TEST(FeatureFlags, CompoundTests) {
  // Both names must be present, in either order. The lookalike and lookalike audiences names do
  // not stand in for each other, which the crossed checks show.
  const FeatureList mi = {"ENABLE_MODEL_PERFORMANCE_EVALUATION", "ENABLE_LOOKALIKE"};
  EXPECT_TRUE(has_model_performance_evaluation_with_lookalike(mi));
  EXPECT_FALSE(has_model_performance_evaluation_with_lookalike_audiences(mi));

  const FeatureList ab = {"ENABLE_LOOKALIKE_AUDIENCES", "ENABLE_MODEL_PERFORMANCE_EVALUATION"};
  EXPECT_TRUE(has_model_performance_evaluation_with_lookalike_audiences(ab));
  EXPECT_FALSE(has_model_performance_evaluation_with_lookalike(ab));

  EXPECT_FALSE(has_model_performance_evaluation_with_lookalike({"ENABLE_LOOKALIKE"}));
  EXPECT_FALSE(has_model_performance_evaluation_with_lookalike_audiences({"ENABLE_MODEL_PERFORMANCE_EVALUATION"}));
  EXPECT_FALSE(has_model_performance_evaluation_with_lookalike({}));
}

TEST(FeatureFlags, GeneralTest) {
  EXPECT_TRUE(has_feature({"ENABLE_HIDE_ABSOLUTE_AUDIENCE_SIZES"}, "ENABLE_HIDE_ABSOLUTE_AUDIENCE_SIZES"));
  EXPECT_FALSE(has_feature({"ENABLE_HIDE_ABSOLUTE_AUDIENCE_SIZES"}, "ENABLE_HIDE"));
  // 15 letters and a zero byte make the size 16. A comparison that stopped at the zero byte would
  // wrongly match.
  EXPECT_FALSE(has_feature({std::string("ENABLE_INSIGHTS\0", 16)}, "ENABLE_INSIGHTS"));
}

}  // namespace
}  // namespace feature_flags_test
}  // namespace tamric::feature
