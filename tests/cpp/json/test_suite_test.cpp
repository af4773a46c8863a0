// Every file of the JSONTestSuite parsing collection through the readers:
// y_ files are accepted, n_ files refused, i_ files either way; none crashes
// or hangs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "demo_types.h"

namespace tamric::json_demo {
namespace json_test_suite_test {
namespace {

namespace fs = std::filesystem;

// The collection is kept in the tree (with its licence), so every clone runs it.
fs::path suite_dir() { return fs::path(TAMRIC_SOURCE_DIR) / "tests/fixtures/JSONTestSuite/test_parsing"; }

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(JsonTestSuite, EveryFile) {
  fs::path dir = suite_dir();
  ASSERT_TRUE(fs::is_directory(dir)) << dir;
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".json") continue;
    ++files;
    SCOPED_TRACE(name);
    std::string text = read_file(entry.path());
    auto value = json::parse_value(text);
    // The same document as a skipped member: same verdict, except that a
    // skipped value is not held to the nesting limit.
    auto skipped = json::from_str<Empty>("{\"skip\":" + text + "}");
    if (name[0] == 'y') {
      EXPECT_TRUE(value.has_value()) << value.error().display();
      EXPECT_TRUE(skipped.has_value()) << skipped.error().display();
      if (value.has_value()) {
        // What is written reads back as the same value.
        auto again = json::parse_value(json::to_string(*value));
        ASSERT_TRUE(again.has_value());
        EXPECT_EQ(*again, *value);
      }
    } else if (name[0] == 'n') {
      EXPECT_FALSE(value.has_value());
      EXPECT_FALSE(skipped.has_value());
    }
    // Typed readers only need to give an answer.
    (void)json::from_str<Settings>(text);
    (void)json::from_str<Kind>(text);
    (void)json::from_str<std::vector<double>>(text);
    (void)json::from_str<std::vector<std::string>>(text);
    if (value.has_value()) {
      (void)json::from_value<Settings>(*value);
      (void)json::from_value<std::vector<Color>>(*value);
    }
  }
  EXPECT_GT(files, 300);
}

}  // namespace
}  // namespace json_test_suite_test
}  // namespace tamric::json_demo
