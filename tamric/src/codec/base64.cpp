/*
 * Converts between bytes and base64 text in groups of three bytes or four symbols, then treats the
 * one or two bytes left over. Decoding works in passes: it sets the padding aside, checks every
 * remaining byte against kReverse, rejects an impossible length and only then computes values. The
 * last pass can therefore use table entries without testing for -1.
 */
#include "codec/base64.h"

#include <array>

namespace tamric::codec {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Bytes outside the alphabet hold -1, since 0 is the value of "A". The loop stops at 64 to leave
// out the literal's closing NUL.
constexpr std::array<int, 256> make_reverse() {
  std::array<int, 256> table{};
  for (auto& v : table) v = -1;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
  return table;
}
constexpr std::array<int, 256> kReverse = make_reverse();

std::string invalid_byte(unsigned char b, std::size_t offset) {
  return "Invalid byte " + std::to_string(b) + ", offset " + std::to_string(offset) + ".";
}

}  // namespace

std::string base64_encode(std::string_view bytes) {
  std::string out;
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 symbols.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  for (; i + 3 <= bytes.size(); i += 3) {
    unsigned v = (at(i) << 16) | (at(i + 1) << 8) | at(i + 2);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  std::size_t rest = bytes.size() - i;
  // Eight bits need two symbols, the second filled up with four zero bits: "A" is 65, which splits
  // into 16 and 16 and gives "QQ==".
  if (rest == 1) {
    unsigned v = at(i) << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (rest == 2) {
    unsigned v = (at(i) << 16) | (at(i + 1) << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

Result<std::string> base64_decode(std::string_view text) {
  // The final padding: one or two "=" that complete the last group of four.
  std::size_t body = text.size();
  std::size_t pad = 0;
  while (pad < 2 && body > 0 && text[body - 1] == '=') {
    --body;
    ++pad;
  }
  // Padding must fill the last group exactly: "QQ==" has body 2 and pad 2, which makes 4. "QQ="
  // has size 3, so its "=" goes back into the body and is reported at offset 2.
  if (pad > 0 && (text.size() % 4 != 0 || body % 4 + pad != 4)) {
    body = text.size();  // not a valid final padding: "=" counts as a bad byte
  }
  for (std::size_t i = 0; i < body; ++i) {
    auto b = static_cast<unsigned char>(text[i]);
    if (kReverse[b] < 0) return fail(invalid_byte(b, i));
  }
  // One symbol left over holds six bits, too few for a byte. This comes after the byte check, so a
  // bad byte is reported first.
  if (body % 4 == 1) return fail("Encoded text cannot have a 6-bit remainder.");

  std::string out;
  out.reserve(body / 4 * 3 + 2);
  std::size_t i = 0;
  auto val = [&](std::size_t k) { return static_cast<unsigned>(kReverse[static_cast<unsigned char>(text[k])]); };
  for (; i + 4 <= body; i += 4) {
    unsigned v = (val(i) << 18) | (val(i + 1) << 12) | (val(i + 2) << 6) | val(i + 3);
    out += static_cast<char>((v >> 16) & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
    out += static_cast<char>(v & 0xFF);
  }
  std::size_t rest = body - i;
  if (rest == 2) {
    // Two symbols hold 12 bits for one byte, so the last four must be zero; otherwise several
    // texts would decode to the same byte. "QR" fails, as R is 17 and 17 & 15 is 1.
    if ((val(i + 1) & 0x0F) != 0) {
      return fail("Invalid last symbol " + std::to_string(static_cast<unsigned char>(text[i + 1])) +
                  ", offset " + std::to_string(i + 1) + ".");
    }
    out += static_cast<char>((val(i) << 2) | (val(i + 1) >> 4));
  } else if (rest == 3) {
    // Three symbols hold 18 bits for two bytes, which leaves two spare bits that must be zero.
    if ((val(i + 2) & 0x03) != 0) {
      return fail("Invalid last symbol " + std::to_string(static_cast<unsigned char>(text[i + 2])) +
                  ", offset " + std::to_string(i + 2) + ".");
    }
    unsigned v = (val(i) << 10) | (val(i + 1) << 4) | (val(i + 2) >> 2);
    out += static_cast<char>((v >> 8) & 0xFF);
    out += static_cast<char>(v & 0xFF);
  }
  return out;
}

}  // namespace tamric::codec
