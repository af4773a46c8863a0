// Every fuzz target lives in one program: each fuzz/<name>.cpp registers its
// entry under <name>, and the program runs the target its invocation names
// (build/*/fuzz/<name> are links to it). One program links the instrumented
// library once instead of once per target.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tamric::fuzz {

using Entry = int (*)(const std::uint8_t* data, std::size_t size);

// Registers `entry` under `name`, which must be the stem of `file` (the
// target's source file, so that a link named after the file finds it).
bool register_target(const char* name, const char* file, Entry entry);

}  // namespace tamric::fuzz

// Defines the target named NAME (the stem of the file it is in), with the
// body that follows: `TAMRIC_FUZZ_TARGET(json_fuzz) { ...; return 0; }`,
// where `data` and `size` are the input, as for libFuzzer's entry point.
#define TAMRIC_FUZZ_TARGET(NAME)                                                                \
  static int tamric_fuzz_##NAME(const std::uint8_t* data, std::size_t size);                  \
  [[maybe_unused]] static const bool tamric_fuzz_##NAME##_registered =                         \
      ::tamric::fuzz::register_target(#NAME, __FILE__, tamric_fuzz_##NAME);                    \
  static int tamric_fuzz_##NAME(const std::uint8_t* data, std::size_t size)
