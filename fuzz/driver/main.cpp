// The fuzz program's libFuzzer entry points: the target is picked once, from
// the name the program was started under (or TAMRIC_FUZZ_TARGET), before
// libFuzzer runs any input.
#include <cstdlib>
#include <string_view>

#include "support/named_entries.h"
#include "target.h"

namespace tamric::fuzz {
namespace {

named_entries::Registry<Entry>& targets() {
  static named_entries::Registry<Entry> all("tamric_fuzz", "fuzz target");
  return all;
}

Entry g_selected = nullptr;

}  // namespace

bool register_target(const char* name, const char* file, Entry entry) { return targets().add(name, file, entry); }

Entry select_target(int argc, char** argv) {
  const char* chosen = std::getenv("TAMRIC_FUZZ_TARGET");
  std::string_view name = chosen != nullptr && *chosen != '\0' ? std::string_view(chosen)
                          : argc > 0                           ? named_entries::base_name(argv[0])
                                                               : std::string_view();
  return targets().find(name,
                        "run the program under a target's name (a link named after it) or set "
                        "TAMRIC_FUZZ_TARGET to one of:");
}

}  // namespace tamric::fuzz

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  tamric::fuzz::g_selected = tamric::fuzz::select_target(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return tamric::fuzz::g_selected(data, size);
}
