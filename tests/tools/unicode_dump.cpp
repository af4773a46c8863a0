// Prints the generated Unicode tables, one range per line:
//   not_printable <first hex> <last hex>
//   grapheme_extend <first hex> <last hex>
// for tests that compare them with another source of Unicode data.
#include <cstdio>

#include "proto/text_escape.h"

#include "driver/tool.h"

namespace unicode_dump {

TAMRIC_TEST_TOOL(unicode_dump) {
  using namespace tamric::proto::unicode;
  for (const CodePointRange& r : not_printable_ranges()) {
    std::printf("not_printable %X %X\n", static_cast<unsigned>(r.first), static_cast<unsigned>(r.last));
  }
  for (const CodePointRange& r : grapheme_extend_ranges()) {
    std::printf("grapheme_extend %X %X\n", static_cast<unsigned>(r.first), static_cast<unsigned>(r.last));
  }
  return 0;
}

}  // namespace unicode_dump
