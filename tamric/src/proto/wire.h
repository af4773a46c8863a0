// Wire-level building blocks of the protobuf codec: wire types, varints,
// keys and the UTF-8 check of text fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tamric::proto {

enum class WireType : std::uint8_t {
  Varint = 0,
  SixtyFourBit = 1,
  LengthDelimited = 2,
  StartGroup = 3,
  EndGroup = 4,
  ThirtyTwoBit = 5,
};

// "Varint", "SixtyFourBit", ...: the names that decode errors show.
const char* wire_type_name(WireType type);

constexpr std::size_t varint_size(std::uint64_t value) {
  std::size_t n = 1;
  while (value >= 0x80) {
    value >>= 7;
    ++n;
  }
  return n;
}

constexpr char* write_varint(char* out, std::uint64_t value) {
  while (value >= 0x80) {
    *out++ = static_cast<char>(static_cast<std::uint8_t>(value) | 0x80);
    value >>= 7;
  }
  *out++ = static_cast<char>(value);
  return out;
}

// Writes value so that it ends at end; returns where it begins.
inline char* write_varint_back(char* end, std::uint64_t value) {
  char* begin = end - varint_size(value);
  write_varint(begin, value);
  return begin;
}

constexpr std::uint64_t field_key(std::uint32_t number, WireType type) {
  return (static_cast<std::uint64_t>(number) << 3) | static_cast<std::uint64_t>(type);
}

constexpr std::size_t key_size(std::uint32_t number) { return varint_size(field_key(number, WireType::Varint)); }

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_utf8(std::string_view bytes);

}  // namespace tamric::proto
