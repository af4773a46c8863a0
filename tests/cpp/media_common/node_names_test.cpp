/*
 * Checks how report node ids are derived from a base id and which permissions are granted on log
 * and timer reports. The ids are plain concatenation, so an empty base id just leaves the suffix.
 * The grants are flattened to strings by describe and compared as one list, which fixes their
 * order as well as their content.
 */
#include <gtest/gtest.h>

#include "ab_media/v2/node_names.h"
#include "environment/env.h"
#include "media_common/node_names.h"

namespace tamric::media_common {
namespace media_common_node_names_test {
namespace {

TEST(MediaNodeNames, SuffixesAreAppendedAsIs) {
  EXPECT_EQ(validation_report_node_id("audiences"), "audiences_validation_report");
  EXPECT_EQ(validation_report_node_id(""), "_validation_report");
  EXPECT_EQ(ab_media::v2::table_validation_env_report_node_id("segments"), "segments_validation_env_report");
  EXPECT_EQ(ab_media::v2::table_validation_env_report_node_id(""), "_validation_env_report");
  // The same id as the environment's own report node for that base id.
  EXPECT_EQ(ab_media::v2::table_validation_env_report_node_id("matching"),
            environment::env_report_node_id("matching_validation"));
}

}  // namespace
}  // namespace media_common_node_names_test
}  // namespace tamric::media_common

namespace tamric::media_common {
namespace media_common_node_names_test {
namespace {

// "execute:<id>" or "retrieve:<id>" for the two per-node permissions.
std::string describe(const proto::Permission& p) {
  // The variant sits in an optional, so an unset permission must be caught before the dereferences
  // below.
  if (!p.permission) return "none";
  if (const auto* e = std::get_if<proto::ExecuteComputePermission>(&*p.permission)) {
    return "execute:" + e->compute_node_id;
  }
  if (const auto* r = std::get_if<proto::RetrieveComputeResultPermission>(&*p.permission)) {
    return "retrieve:" + r->compute_node_id;
  }
  return "other";
}

TEST(MediaNodeNames, LogAndTimerReportGrants) {
  auto grants = log_and_timer_report_grants({"A", "B"});
  std::vector<std::string> got;
  for (const auto& g : grants) {
    got.push_back(describe(g.permission));
    // The same six marks go with each grant; the sixth alone is false.
    EXPECT_EQ(g.marks, (ParticipantMarks{true, true, true, true, true, false}));
  }
  // An id yields four grants, log before timer report and execute before retrieve, so two ids give
  // eight in input order.
  EXPECT_EQ(got, (std::vector<std::string>{"execute:A_log", "retrieve:A_log", "execute:A_timer_report",
                                           "retrieve:A_timer_report", "execute:B_log", "retrieve:B_log",
                                           "execute:B_timer_report", "retrieve:B_timer_report"}));
  EXPECT_TRUE(log_and_timer_report_grants({}).empty());
  auto bare = log_and_timer_report_grants({""});
  // Stops the test on a wrong count, since bare[3] below would read past the end of a shorter
  // vector.
  ASSERT_EQ(bare.size(), 4u);
  EXPECT_EQ(describe(bare[0].permission), "execute:_log");
  EXPECT_EQ(describe(bare[3].permission), "retrieve:_timer_report");
}

}  // namespace
}  // namespace media_common_node_names_test
}  // namespace tamric::media_common
