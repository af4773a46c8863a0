// Writes the bytes of one embedded support package archive to stdout, so that
// Python tests unpack exactly what rooms carry.
//
// Usage: support_archive NAME
#include <cstdio>
#include <string_view>

#include "support/archive.h"

#include "driver/tool.h"

namespace support_archive {

TAMRIC_TEST_TOOL(support_archive) {
  if (argc != 2) {
    std::fputs("usage: support_archive NAME\n", stderr);
    return 2;
  }
  const std::string_view name = argv[1];
  if (!tamric::support::has_archive(name)) {
    std::fprintf(stderr, "no support archive named '%s'\n", argv[1]);
    return 1;
  }
  const std::string_view bytes = tamric::support::archive(name);
  return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() ? 0 : 1;
}

}  // namespace support_archive
