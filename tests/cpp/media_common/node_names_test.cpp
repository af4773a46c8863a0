#include <gtest/gtest.h>

#include "ab_media/v2/node_names.h"
#include "data_science/v9/env/env.h"
#include "media_common/node_names.h"

namespace tamric::media_common {
namespace {

TEST(MediaNodeNames, SuffixesAreAppendedAsIs) {
  EXPECT_EQ(validation_report_node_id("audiences"), "audiences_validation_report");
  EXPECT_EQ(validation_report_node_id(""), "_validation_report");
  EXPECT_EQ(ab_media::v2::table_validation_env_report_node_id("segments"), "segments_validation_env_report");
  EXPECT_EQ(ab_media::v2::table_validation_env_report_node_id(""), "_validation_env_report");
  // The same id as the environment's own report node for that base id.
  EXPECT_EQ(ab_media::v2::table_validation_env_report_node_id("matching"),
            data_science::v9::env::env_report_node_id("matching_validation"));
}

}  // namespace
}  // namespace tamric::media_common
