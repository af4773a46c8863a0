// Block-at-a-time scanning of string bodies: sixteen bytes per step with
// SSE2 (every x86-64 has it), eight bytes per step in a 64-bit word
// elsewhere, for the long runs of plain text between the bytes a string
// reader or writer must look at one by one.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
// Bit k set where byte k of the block is '"' or '\\'; and, with Ascii, where
// it is below 0x20 or at or above 0x80, else only where it is below 0x20.
template <bool Ascii>
inline unsigned block_marks(const char* p) {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i quote_or_backslash =
      _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('"')), _mm_cmpeq_epi8(x, _mm_set1_epi8('\\')));
  // Signed comparison: below 0x20 or at or above 0x80 (negative).
  __m128i control;
  if constexpr (Ascii) {
    control = _mm_cmplt_epi8(x, _mm_set1_epi8(0x20));
  } else {
    control = _mm_cmpeq_epi8(_mm_max_epu8(x, _mm_set1_epi8(0x1F)), _mm_set1_epi8(0x1F));
  }
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(quote_or_backslash, control)));
}
#endif

// The position of the first byte from `i` on that is '"', '\\', below 0x20
// or at or above 0x80, or a position at most 7 bytes before `size` when there
// is none among the whole blocks; callers finish byte by byte.
inline std::size_t skip_plain_ascii(const char* data, std::size_t i, std::size_t size) {
#if defined(__SSE2__)
  while (size - i >= 16) {
    const unsigned m = block_marks<true>(data + i);
    if (m != 0) return i + static_cast<std::size_t>(std::countr_zero(m));
    i += 16;
  }
#endif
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

// The position of the first byte from `i` on that a JSON writer must
// escape ('"', '\\', below 0x20), or `size` when there is none: bytes at or
// above 0x80 are copied as they are.
inline std::size_t skip_unescaped(const char* data, std::size_t i, std::size_t size) {
#if defined(__SSE2__)
  while (size - i >= 16) {
    const unsigned m = block_marks<false>(data + i);
    if (m != 0) return i + static_cast<std::size_t>(std::countr_zero(m));
    i += 16;
  }
  if (i < size && size >= 16) {
    // The last block ends at the end, overlapping the one before; the bytes
    // before i are shifted out (each byte's mark is its own).
    const std::size_t at = size - 16;
    const unsigned m = block_marks<false>(data + at) >> (i - at);
    return m != 0 ? i + static_cast<std::size_t>(std::countr_zero(m)) : size;
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    while (size - i >= 8) {
      std::uint64_t x;
      std::memcpy(&x, data + i, 8);
      const std::uint64_t m = marks(x) & ~x & kHighs;
      if (m != 0) return i + static_cast<std::size_t>(std::countr_zero(m) / 8);
      i += 8;
    }
  }
  for (; i < size; ++i) {
    const auto c = static_cast<unsigned char>(data[i]);
    if (c == '"' || c == '\\' || c < 0x20) return i;
  }
  return size;
}

// Whether any of the n bytes at p is '"', '\\' or below 0x20: a whole block
// or word at a time, the last one overlapping the one before, and short
// texts folded into one word.
inline bool needs_escaping(const char* p, std::size_t n) {
  if constexpr (std::endian::native == std::endian::little) {
#if defined(__SSE2__)
    if (n >= 16) {
      for (std::size_t i = 0; i + 16 < n; i += 16) {
        if (block_marks<false>(p + i) != 0) return true;
      }
      return block_marks<false>(p + n - 16) != 0;
    }
#endif
    std::uint64_t x;
    if (n >= 8) {
      for (std::size_t i = 0; i + 8 < n; i += 8) {
        std::memcpy(&x, p + i, 8);
        if ((marks(x) & ~x & kHighs) != 0) return true;
      }
      std::memcpy(&x, p + n - 8, 8);
    } else if (n >= 4) {
      std::uint32_t lo, hi;
      std::memcpy(&lo, p, 4);
      std::memcpy(&hi, p + n - 4, 4);
      x = lo | (std::uint64_t{hi} << 32);
    } else if (n > 0) {
      // Bytes 0, n/2 and n-1 cover up to three; the rest a plain letter.
      const auto byte = [&](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(p[i])}; };
      x = byte(0) | byte(n / 2) << 8 | byte(n - 1) << 16 | (kOnes * 'a' & ~std::uint64_t{0xFFFFFF});
    } else {
      return false;
    }
    return (marks(x) & ~x & kHighs) != 0;
  } else {
    for (std::size_t i = 0; i < n; ++i) {
      const auto c = static_cast<unsigned char>(p[i]);
      if (c == '"' || c == '\\' || c < 0x20) return true;
    }
    return false;
  }
}

}  // namespace tamric::json::swar
