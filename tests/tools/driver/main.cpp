// The test tools' program: runs the tool named by the name it was started
// under (a link named after the tool), or by its first argument.
#include <string_view>

#include "support/named_entries.h"
#include "tool.h"

namespace tamric::test_tools {
namespace {

named_entries::Registry<Entry>& tools() {
  static named_entries::Registry<Entry> all("tamric_tools", "tool");
  return all;
}

}  // namespace

bool register_tool(const char* name, const char* file, Entry entry) { return tools().add(name, file, entry); }

}  // namespace tamric::test_tools

int main(int argc, char** argv) {
  using tamric::named_entries::base_name;
  constexpr std::string_view kHow = "run the program under a tool's name (a link named after it) or name one first:";
  if (argc > 0 && base_name(argv[0]) != "tamric_tools") {
    return tamric::test_tools::tools().find(base_name(argv[0]), kHow)(argc, argv);
  }
  const std::string_view name = argc > 1 ? std::string_view(argv[1]) : std::string_view();
  return tamric::test_tools::tools().find(name, kHow)(argc - 1, argv + 1);
}
