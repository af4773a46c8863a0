// Prints the elements that the environment builders append, one line each:
// the element id, a tab and the hex of its length-delimited encoding, for
// the protobuf oracle (tests/python/test_env_nodes.py).
//
//   env_nodes with-memory   memory 1024 and ratio 0.5
//   env_nodes plain         neither
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "codec/hex.h"
#include "environment/env.h"
#include "proto/codec.h"

#include "driver/tool.h"

namespace env_nodes {

TAMRIC_TEST_TOOL(env_nodes) {
  using namespace tamric;
  bool with_memory = argc > 1 && std::string(argv[1]) == "with-memory";
  std::vector<proto::ConfigurationElement> elements;
  environment::add_environment_creation_nodes(
      "env_", elements, "pandas==2.2.2\n", "static-spec", 3, "python-spec", 7,
      with_memory ? std::optional<std::uint64_t>(1024) : std::nullopt,
      with_memory ? std::optional<float>(0.5F) : std::nullopt);
  environment::add_environment_activation_script_node("act", elements, "static-spec", 3);
  for (const auto& element : elements) {
    std::printf("%s\t%s\n", element.id.c_str(), codec::hex_encode(proto::encode_length_delimited(element)).c_str());
  }
  return 0;
}

}  // namespace env_nodes
