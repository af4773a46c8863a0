// Every test tool lives in one program: each tests/tools/<name>.cpp (or the
// folder tests/tools/<name>/) registers its entry under <name>, and the
// program runs the tool it is started as (build/*/tools/<name> are links to
// it). One program links the library once instead of once per tool.
#pragma once

namespace tamric::test_tools {

using Entry = int (*)(int argc, char** argv);

// Registers `entry` under `name`, the stem of `file` or the name of its folder.
bool register_tool(const char* name, const char* file, Entry entry);

}  // namespace tamric::test_tools

// Defines the tool named NAME with the body that follows, which takes
// `argc` and `argv` as a main function does and returns the exit status:
// `TAMRIC_TEST_TOOL(text_form) { ...; return 0; }`.
#define TAMRIC_TEST_TOOL(NAME)                                                                       \
  static int tamric_tool_##NAME(int argc, char** argv);                                             \
  [[maybe_unused]] static const bool tamric_tool_##NAME##_registered =                              \
      ::tamric::test_tools::register_tool(#NAME, __FILE__, tamric_tool_##NAME);                     \
  static int tamric_tool_##NAME([[maybe_unused]] int argc, [[maybe_unused]] char** argv)
