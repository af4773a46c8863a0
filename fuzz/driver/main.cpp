// The fuzz program's libFuzzer entry points: the target is picked once, from
// the name the program was started under (or TAMRIC_FUZZ_TARGET), before
// libFuzzer runs any input.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "target.h"

namespace tamric::fuzz {
namespace {

std::map<std::string, Entry, std::less<>>& targets() {
  static std::map<std::string, Entry, std::less<>> all;
  return all;
}

Entry g_selected = nullptr;

std::string_view base_name(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "tamric_fuzz: %s\n", message.c_str());
  std::exit(2);
}

}  // namespace

bool register_target(const char* name, const char* file, Entry entry) {
  std::string_view stem = base_name(file);
  if (stem.ends_with(".cpp")) stem.remove_suffix(4);
  if (stem != name) fail(std::string("target ") + name + " is defined in " + file + ", not in " + name + ".cpp");
  if (!targets().emplace(name, entry).second) fail(std::string("target ") + name + " is defined twice");
  return true;
}

Entry select_target(int argc, char** argv) {
  const char* chosen = std::getenv("TAMRIC_FUZZ_TARGET");
  std::string_view name = chosen != nullptr && *chosen != '\0' ? std::string_view(chosen)
                          : argc > 0                           ? base_name(argv[0])
                                                               : std::string_view();
  auto found = targets().find(name);
  if (found == targets().end()) {
    std::string known;
    for (const auto& [target, entry] : targets()) known += "\n  " + target;
    fail("no fuzz target named '" + std::string(name) +
         "'; run the program under a target's name (a link named after it) or set "
         "TAMRIC_FUZZ_TARGET to one of:" + known);
  }
  return found->second;
}

}  // namespace tamric::fuzz

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  tamric::fuzz::g_selected = tamric::fuzz::select_target(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return tamric::fuzz::g_selected(data, size);
}
