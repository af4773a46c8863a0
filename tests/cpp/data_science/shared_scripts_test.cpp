#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "templates/embedded.h"

namespace tamric::templates {
namespace data_science_shared_scripts_test {
namespace {

struct ScriptCase {
  std::string_view path;
  std::size_t bytes;  // 0: no fixed size
  std::size_t lines;  // 0: no fixed line count
};

// The programs that data science nodes place into their containers; verify
// recompiles rooms with them, so their bytes must stay as they are.
TEST(SharedDataScienceScripts, AreEmbeddedWhole) {
  const ScriptCase cases[] = {
      {"data_science/shared/main_script_wrapper.py", 274, 14},
      {"data_science/shared/match_filter.py", 148, 2},
      {"data_science/shared/match.py", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_TRUE(contains(c.path));
    const std::string_view text = get(c.path);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    // Placed verbatim: a placeholder left in would reach the enclave.
    EXPECT_EQ(text.find("\xE2\x9F\xA6"), std::string_view::npos);
    if (c.bytes != 0) {
      EXPECT_EQ(text.size(), c.bytes);
    }
    if (c.lines != 0) {
      EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')), c.lines);
    }
  }
  EXPECT_NE(get("data_science/shared/match.py").find("def main():"), std::string_view::npos);
}

}  // namespace
}  // namespace data_science_shared_scripts_test
}  // namespace tamric::templates
