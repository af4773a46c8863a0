// The UTF-8 rules that the JSON reader, the protobuf decoder and the text
// forms share: which byte sequences are well formed, and how a character is
// written.
#pragma once

#include <string>

namespace tamric::codec::utf8 {

// What a byte of 0x80 or more announces when it starts a sequence: the
// number of bytes that follow (0 when it cannot start one) and the range the
// first following byte must lie in; later ones lie in 0x80..0xBF. The ranges
// exclude overlong forms, surrogates and values above U+10FFFF.
struct Lead {
  unsigned following = 0;
  unsigned char second_min = 0x80;
  unsigned char second_max = 0xBF;
};

constexpr Lead lead(unsigned char first) {
  if (first >= 0xC2 && first <= 0xDF) return {1, 0x80, 0xBF};
  if (first >= 0xE0 && first <= 0xEF) {
    return {2, static_cast<unsigned char>(first == 0xE0 ? 0xA0 : 0x80),
            static_cast<unsigned char>(first == 0xED ? 0x9F : 0xBF)};
  }
  if (first >= 0xF0 && first <= 0xF4) {
    return {3, static_cast<unsigned char>(first == 0xF0 ? 0x90 : 0x80),
            static_cast<unsigned char>(first == 0xF4 ? 0x8F : 0xBF)};
  }
  return {};
}

// The value bits of a first byte that announces `following` bytes.
constexpr char32_t lead_bits(unsigned char first, unsigned following) { return first & (0x7Fu >> (following + 1)); }

// Appends the UTF-8 form of a Unicode scalar value.
inline void append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace tamric::codec::utf8
