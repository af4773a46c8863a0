#include "proto/text_escape.h"

#include <cstdint>

#include "codec/utf8.h"

namespace tamric::proto {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one character at `s[i]` and advances `i`. Follows the well-formed
// byte sequences of the Unicode standard (no overlongs, no surrogates, nothing
// above U+10FFFF); an ill-formed sequence yields U+FFFD and consumes its
// maximal subpart, at least one byte, so decoding always makes progress.
char32_t decode_one(std::string_view s, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  const std::uint8_t b0 = byte(i);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  const codec::utf8::Lead lead = codec::utf8::lead(b0);
  if (lead.following == 0) {
    ++i;
    return kReplacement;
  }
  const int length = static_cast<int>(lead.following) + 1;
  char32_t cp = codec::utf8::lead_bits(b0, lead.following);
  std::size_t k = i + 1;
  for (int n = 1; n < length; ++n, ++k) {
    if (k >= s.size()) {
      i = k;
      return kReplacement;
    }
    const std::uint8_t b = byte(k);
    const std::uint8_t min = n == 1 ? lead.second_min : 0x80;
    const std::uint8_t max = n == 1 ? lead.second_max : 0xBF;
    if (b < min || b > max) {
      i = k;
      return kReplacement;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  i = k;
  return cp;
}

void append_code_point_escape(char32_t cp, std::string& out) {
  static constexpr char kDigits[] = "0123456789abcdef";
  char buffer[8];
  int n = 0;
  do {
    buffer[n++] = kDigits[cp & 0xF];
    cp >>= 4;
  } while (cp != 0);
  out += "\\u{";
  while (n > 0) out += buffer[--n];
  out += '}';
}

}  // namespace

void escape_text(std::string_view utf8, std::string& out) {
  out.reserve(out.size() + utf8.size() + 2);
  out += '"';
  std::size_t i = 0;
  while (i < utf8.size()) {
    // Runs of plain printable ASCII are by far the common case.
    const char c = utf8[i];
    if (c >= 0x20 && c <= 0x7E && c != '"' && c != '\\') {
      out += c;
      ++i;
      continue;
    }
    const char32_t cp = decode_one(utf8, i);
    switch (cp) {
      case 0x00: out += "\\0"; continue;
      case '\t': out += "\\t"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\\': out += "\\\\"; continue;
      case '"': out += "\\\""; continue;
      default: break;
    }
    if (cp >= 0x300 && unicode::is_grapheme_extend(cp)) {
      append_code_point_escape(cp, out);
    } else if (cp >= 0x20 && unicode::is_printable(cp)) {
      codec::utf8::append(out, cp);
    } else {
      append_code_point_escape(cp, out);
    }
  }
  out += '"';
}

std::string escaped_text(std::string_view utf8) {
  std::string out;
  escape_text(utf8, out);
  return out;
}

}  // namespace tamric::proto
