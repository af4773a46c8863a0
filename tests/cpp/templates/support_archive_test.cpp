#include <gtest/gtest.h>

#include <string_view>

#include "error.h"
#include "support/archive.h"

namespace tamric::support {
namespace templates_support_archive_test {
namespace {

// The archives data lab rooms carry; the Python tests look inside them.
TEST(SupportArchive, DataLabArchivesAreEmbeddedAsGzip) {
  for (std::string_view name : {"data_lab_v3", "data_lab_v5", "data_lab_v6", "data_lab_v11", "data_lab_v13",
                                 "data_lab_v15", "data_lab_api"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(has_archive(name));
    const std::string_view bytes = archive(name);
    ASSERT_GT(bytes.size(), 10U);
    EXPECT_EQ(bytes.substr(0, 3), std::string_view("\x1f\x8b\x08", 3));
  }
  EXPECT_NE(archive("data_lab_v3"), archive("data_lab_v5"));
  EXPECT_NE(archive("data_lab_v5"), archive("data_lab_v6"));
  EXPECT_NE(archive("data_lab_v6"), archive("data_lab_v11"));
  EXPECT_NE(archive("data_lab_v11"), archive("data_lab_v13"));
  EXPECT_NE(archive("data_lab_v13"), archive("data_lab_v15"));
}

// Lookalike rooms of format v3 name their package by compute version: v1
// and v2 share one archive, v3 has its own.
TEST(SupportArchive, LookalikeArchivesAreEmbeddedAsGzip) {
  for (std::string_view name : {"lookalike_media_v0", "lookalike_media_v1", "lookalike_media_v2",
                                 "lookalike_media_v3_compute_v1", "lookalike_media_v3_compute_v3"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(has_archive(name));
    EXPECT_EQ(archive(name).substr(0, 3), std::string_view("\x1f\x8b\x08", 3));
  }
  EXPECT_NE(archive("lookalike_media_v2"), archive("lookalike_media_v3_compute_v1"));
  EXPECT_NE(archive("lookalike_media_v3_compute_v1"), archive("lookalike_media_v3_compute_v3"));
  EXPECT_FALSE(has_archive("lookalike_media_v3_compute_v2"));
}

TEST(SupportArchive, AnUnknownNameIsABuildFault) {
  EXPECT_FALSE(has_archive("data_lab_v4"));
  EXPECT_FALSE(has_archive(""));
  EXPECT_THROW(archive("data_lab_v4"), Panic);
}

}  // namespace
}  // namespace templates_support_archive_test
}  // namespace tamric::support
