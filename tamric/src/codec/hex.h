// Hexadecimal text: lower-case encoding and strict decoding.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "error.h"

namespace tamric::codec {

// The value of one hexadecimal digit (0-9, a-f, A-F), or -1.
int hex_digit_value(char c);

std::string hex_encode(std::string_view bytes);

// Decodes digits 0-9, a-f, A-F. Errors: "Odd number of digits" (checked
// before any character), "Invalid character 'c' at position N".
Result<std::string> hex_decode(std::string_view text);

// Decodes into exactly N bytes; any other decoded length fails with
// "Invalid string length".
template <std::size_t N>
Result<std::array<std::uint8_t, N>> hex_decode_fixed(std::string_view text) {
  auto bytes = TRY(hex_decode(text));
  if (bytes.size() != N) return fail("Invalid string length");
  std::array<std::uint8_t, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = static_cast<std::uint8_t>(bytes[i]);
  return out;
}

}  // namespace tamric::codec
