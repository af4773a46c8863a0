// Word-at-a-time scanning of string bodies: eight bytes per step for the
// long runs of plain text between the bytes a string reader or writer must
// look at one by one.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tamric::json::swar {

inline constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
inline constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

// A word whose bytes have their high bit set where the byte is '"', '\\' or
// below 0x20, for bytes below 0x80 (others may be marked too; callers mask
// them). A borrow only runs upwards from a marked byte, so the lowest mark
// is always a true one.
inline std::uint64_t marks(std::uint64_t x) {
  return ((x ^ (kOnes * '"')) - kOnes) | ((x ^ (kOnes * '\\')) - kOnes) | (x - kOnes * 0x20);
}

// The position of the first byte from `i` on that is '"', '\\', below 0x20
// or at or above 0x80, or a position at most 7 bytes before `size` when there
// is none among the whole words; callers finish byte by byte.
inline std::size_t skip_plain_ascii(const char* data, std::size_t i, std::size_t size) {
  if constexpr (std::endian::native == std::endian::little) {
    while (size - i >= 8) {
      std::uint64_t x;
      std::memcpy(&x, data + i, 8);
      const std::uint64_t m = (marks(x) | x) & kHighs;
      if (m != 0) return i + static_cast<std::size_t>(std::countr_zero(m) / 8);
      i += 8;
    }
  }
  return i;
}

// As skip_plain_ascii, but bytes at or above 0x80 are plain: what a JSON
// writer copies without escaping.
inline std::size_t skip_unescaped(const char* data, std::size_t i, std::size_t size) {
  if constexpr (std::endian::native == std::endian::little) {
    while (size - i >= 8) {
      std::uint64_t x;
      std::memcpy(&x, data + i, 8);
      const std::uint64_t m = marks(x) & ~x & kHighs;
      if (m != 0) return i + static_cast<std::size_t>(std::countr_zero(m) / 8);
      i += 8;
    }
  }
  return i;
}

}  // namespace tamric::json::swar
