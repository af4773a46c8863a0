// The embedded program texts of the validation and environment nodes: the
// texts fixed byte for byte, as the build embeds them.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "templates/embedded.h"

namespace tamric {
namespace validation_scripts_test {
namespace {

// The sizes count bytes, so a changed line ending or an added final newline fails here. Both
// scripts end without a newline. An edit that changes a script's length needs its new size here.
TEST(EnvironmentScripts, EmbeddedByteExact) {
  std::string_view creation = templates::get("environment/env_creation.py");
  std::string_view activation = templates::get("environment/env_activation.sh");
  EXPECT_EQ(creation.size(), 2351u);
  EXPECT_EQ(activation.size(), 1362u);
  EXPECT_TRUE(creation.starts_with("import subprocess\nimport json\n\ncreate_env_script = \"\"\"\n"));
  EXPECT_TRUE(creation.ends_with("    json.dump(report, file)"));
  EXPECT_TRUE(activation.starts_with("set -euo pipefail\n"));
  EXPECT_TRUE(activation.ends_with("exec python \"$1\""));
}

TEST(ValidationScripts, RequirementsTexts) {
  struct Case {
    const char* version;
    std::string_view text;
  };
  // The final newline is part of each text: v10 and v11 have none, the others do. Adding one for
  // uniformity would break the comparison.
  const Case cases[] = {
      {"v8", "pv_validation==0.1.1-rc2\n"}, {"v9", "pv_validation==0.1.2\n"},
      {"v10", "pv_validation==0.1.3"},      {"v11", "pv_validation==0.1.4"},
      {"v12", "pv_validation==0.1.5\n"},    {"v13", "pv_validation==0.1.7\n"},
      {"v14", "pv_validation==0.1.8\n"},    {"v15", "pv_validation==0.2.1\n"},
  };
  for (const Case& c : cases) {
    // The path is built from the version, so v8 reads validation/v8/requirements.txt. The version
    // is printed on failure because the texts look alike.
    EXPECT_EQ(templates::get(std::string("validation/") + c.version + "/requirements.txt"), c.text)
        << c.version;
  }
}

}  // namespace
}  // namespace validation_scripts_test
}  // namespace tamric
