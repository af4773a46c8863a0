/*
 * Checks the two text forms of CompileError: the display form, which is the bare message, and the
 * debug form, which is quoted and escaped on one line or spread over several. The same forms are
 * then checked through the appending writers and through panic_on_error, which puts the debug form
 * into the exception text.
 */
#include <gtest/gtest.h>

#include <string>

#include "error.h"
#include "proto/debug_writer.h"

namespace tamric {
namespace error_forms_test {
namespace {

using proto::Layout;

TEST(CompileErrorForms, BothForms) {
  struct Case {
    const char* what;
    std::string message;
    std::string single;
    std::string multi;
  };
  const Case cases[] = {
      {"plain", "History pin does not refer to an existing history",
       R"(CompileError("History pin does not refer to an existing history"))",
       "CompileError(\n    \"History pin does not refer to an existing history\",\n)"},
      {"empty", "", R"(CompileError(""))", "CompileError(\n    \"\",\n)"},
      {"quote, backslash, line feed, single quote", "a\"b\\c\nd'e",
       R"(CompileError("a\"b\\c\nd'e"))", "CompileError(\n    \"a\\\"b\\\\c\\nd'e\",\n)"},
      {"combining accent", "Caf" "e\xcc\x81", R"(CompileError("Cafe\u{301}"))",
       "CompileError(\n    \"Cafe\\u{301}\",\n)"},
      {"tab, CR, NUL", std::string("\t\r\0", 3), R"(CompileError("\t\r\0"))",
       "CompileError(\n    \"\\t\\r\\0\",\n)"},
  };
  for (const Case& c : cases) {
    const CompileError error(c.message);
    EXPECT_EQ(error.display_text(), c.message) << c.what;
    EXPECT_EQ(error.debug_text(Layout::SingleLine), c.single) << c.what;
    EXPECT_EQ(error.debug_text(Layout::MultiLine), c.multi) << c.what;
  }
}

TEST(CompileErrorForms, WritersAppend) {
  const CompileError error("No node found for 'x'");
  // The string starts out non-empty so that a writer that replaced the text instead of appending
  // would fail.
  std::string out = "Failed to compile: ";
  error.write_display(out);
  EXPECT_EQ(out, "Failed to compile: No node found for 'x'");
  out = "Expected: ";
  error.write_debug(out, Layout::SingleLine);
  EXPECT_EQ(out, R"(Expected: CompileError("No node found for 'x'"))");
}

TEST(CompileErrorForms, PanicOnErrorUsesTheSingleLineDebugForm) {
  try {
    panic_on_error("Failed to upgrade commit", CompileError("bad \"id\"\nnext"));
    // Reached only if no exception was thrown; without it a plain return would pass unnoticed.
    FAIL() << "panic_on_error returned";
  } catch (const Panic& p) {
    EXPECT_STREQ(p.what(), R"(Failed to upgrade commit: CompileError("bad \"id\"\nnext"))");
  }
}

}  // namespace
}  // namespace error_forms_test
}  // namespace tamric
