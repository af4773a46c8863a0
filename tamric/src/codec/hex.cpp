/*
 * Turns bytes into hex text and back, two digits to a byte with the high half first. Decoding
 * resolves each digit through hex_digit_value and stops at the first bad one; its message shows
 * the character through quote_byte and gives its position in the text.
 */
#include "codec/hex.h"

#include "codec/utf8.h"

namespace tamric::codec {

namespace {

// The offending byte read as the code point of the same number, quoted the
// way a character literal is shown in messages.
std::string quote_byte(unsigned char c) {
  std::string out = "'";
  switch (c) {
    case '\'': out += "\\'"; break;
    case '\\': out += "\\\\"; break;
    case '\t': out += "\\t"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\0': out += "\\0"; break;
    default:
      // Control characters, 0x7F to 0xA0 and the soft hyphen (0xAD) have no visible form, so they
      // are written as escapes.
      if (c < 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0xAD) {
        static const char* digits = "0123456789abcdef";
        out += "\\u{";
        if (c >= 0x10) out += digits[c >> 4];
        out += digits[c & 0xF];
        out += "}";
      } else {
        // Values from 0xA1 up take two UTF-8 bytes, which keeps the message well formed: 0xE9 is
        // appended as C3 A9.
        utf8::append(out, c);
      }
  }
  out += "'";
  return out;
}

}  // namespace

int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string hex_encode(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.resize(bytes.size() * 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Without the unsigned type, a byte of 0x80 or more could be negative and index before the
    // digits.
    auto b = static_cast<unsigned char>(bytes[i]);
    out[2 * i] = digits[b >> 4];
    out[2 * i + 1] = digits[b & 0xF];
  }
  return out;
}

Result<std::string> hex_decode(std::string_view text) {
  // The loop reads text[i + 1] without a bounds check and relies on this test.
  if (text.size() % 2 != 0) return fail("Odd number of digits");
  std::string out;
  out.resize(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    int hi = hex_digit_value(text[i]);
    if (hi < 0) {
      return fail("Invalid character " + quote_byte(static_cast<unsigned char>(text[i])) +
                  " at position " + std::to_string(i));
    }
    int lo = hex_digit_value(text[i + 1]);
    if (lo < 0) {
      return fail("Invalid character " + quote_byte(static_cast<unsigned char>(text[i + 1])) +
                  " at position " + std::to_string(i + 1));
    }
    out[i / 2] = static_cast<char>((hi << 4) | lo);
  }
  return out;
}

}  // namespace tamric::codec
