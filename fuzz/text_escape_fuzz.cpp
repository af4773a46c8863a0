// Text escaping of arbitrary bytes: the result is quoted, valid UTF-8, holds no
// control character or raw line break, and the multi-line error form keeps the
// text on one line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "driver/target.h"
#include "error.h"
#include "proto/debug_writer.h"
#include "proto/text_escape.h"

namespace text_escape_fuzz {

namespace {

bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b0 = static_cast<std::uint8_t>(s[i]);
    std::size_t n = 0;
    std::uint32_t cp = 0;
    if (b0 < 0x80) {
      ++i;
      continue;
    } else if ((b0 & 0xE0) == 0xC0) {
      n = 1;
      cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
      n = 2;
      cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
      n = 3;
      cp = b0 & 0x07;
    } else {
      return false;
    }
    // The last byte of the sequence sits at i + n, so one cut short by the end is refused before
    // s[i + k] is read: i = 4 and n = 2 need a size of at least 7.
    if (i + n >= s.size()) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      const auto b = static_cast<std::uint8_t>(s[i + k]);
      if ((b & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (b & 0x3F);
    }
    static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // kMin is indexed by the count of continuation bytes and refuses overlong forms: C0 80 gives
    // 0, below 0x80. ED A0 80 gives 0xD800, a surrogate.
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n + 1;
  }
  return true;
}

}  // namespace

TAMRIC_FUZZ_TARGET(text_escape_fuzz) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string out = tamric::proto::escaped_text(input);
  if (out.size() < 2 || out.front() != '"' || out.back() != '"') tamric::panic("not quoted");
  if (!valid_utf8(out)) tamric::panic("escaped text is not valid UTF-8");
  for (char c : out) {
    // Where char is signed, bytes from 0x80 up would be negative and count as control characters
    // without this cast.
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) tamric::panic("raw control character in escaped text");
  }
  const std::string multi =
      tamric::CompileError(std::string(input)).debug_text(tamric::proto::Layout::MultiLine);
  // Comparing with out ties both escaping paths together: the text must be escaped identically, on
  // one line between four blanks and a comma.
  if (multi != "CompileError(\n    " + out + ",\n)") tamric::panic("multi-line error form");
  return 0;
}

}  // namespace text_escape_fuzz
