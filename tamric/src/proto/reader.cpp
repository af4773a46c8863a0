/*
 * Decodes protobuf wire data by moving one cursor through a byte range. The inline readers of the
 * class handle one-byte varints and keys themselves and come here for longer, cut-off or malformed
 * ones. Failures go through fail(), which stores a description in the DecodeError given to the
 * constructor and returns the false that callers hand up. Counting repeats is the exception: it
 * walks a copy of the cursor with the peek helpers, so it neither moves the reader nor records
 * anything.
 */
#include "proto/reader.h"

#include <cstring>

namespace tamric::proto {

namespace {

// A varint read ahead, without recording a failure.
bool peek_varint(const std::uint8_t*& p, const std::uint8_t* end, std::uint64_t& value) {
  // Looser than varint_slow: surplus bits of a tenth byte are shifted out instead of failing. p
  // moves even when the result is false.
  value = 0;
  for (int shift = 0; shift < 64 && p < end; shift += 7) {
    const std::uint8_t byte = *p++;
    value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    if (byte < 0x80) return true;
  }
  return false;
}

// Moves p past one value of the wire type; false at a group or at a value
// that does not fit.
bool peek_past_value(const std::uint8_t*& p, const std::uint8_t* end, std::uint64_t wire) {
  std::uint64_t size;
  switch (wire) {
    case static_cast<std::uint64_t>(WireType::Varint): return peek_varint(p, end, size);
    case static_cast<std::uint64_t>(WireType::SixtyFourBit): size = 8; break;
    case static_cast<std::uint64_t>(WireType::ThirtyTwoBit): size = 4; break;
    case static_cast<std::uint64_t>(WireType::LengthDelimited):
      if (!peek_varint(p, end, size)) return false;
      break;
    default: return false;
  }
  // Comparing with the bytes left, not p + size with end, keeps a huge size from overflowing the
  // pointer.
  if (size > static_cast<std::size_t>(end - p)) return false;
  p += size;
  return true;
}

}  // namespace

bool Reader::fail(std::string description) {
  error_->description = std::move(description);
  return false;
}

bool Reader::varint_slow(std::uint64_t& value) {
  std::uint64_t result = 0;
  // The cursor and value change only on success. AC 02 gives 0x2C | 2 << 7 = 300 and moves the
  // cursor by 2.
  for (int i = 0; i < 10; ++i) {
    if (pos_ + i >= end_) return fail("invalid varint");
    std::uint8_t byte = pos_[i];
    if (i == 9) {
      // The tenth byte holds the last bit of 64 and must end the varint.
      if (byte > 1) return fail("invalid varint");
      result |= static_cast<std::uint64_t>(byte) << 63;
      pos_ += 10;
      value = result;
      return true;
    }
    result |= static_cast<std::uint64_t>(byte & 0x7F) << (7 * i);
    if (byte < 0x80) {
      pos_ += i + 1;
      value = result;
      return true;
    }
  }
  return fail("invalid varint");
}

bool Reader::key_slow(std::uint32_t& number, WireType& type) {
  std::uint64_t k;
  if (!varint(k)) return false;
  // A key must fit 32 bits, which caps the field number at 2^29 - 1. Key 0x22 splits into number 4
  // and wire type 2.
  if (k > 0xFFFFFFFFULL) return fail("invalid key value: " + std::to_string(k));
  std::uint64_t wire = k & 7;
  if (wire > 5) return fail("invalid wire type value: " + std::to_string(wire));
  number = static_cast<std::uint32_t>(k >> 3);
  if (number == 0) return fail("invalid tag value: 0");
  type = static_cast<WireType>(wire);
  return true;
}

bool Reader::fixed32(std::uint32_t& value) {
  if (remaining() < 4) return fail("buffer underflow");
  std::uint8_t b[4];
  std::memcpy(b, pos_, 4);
  value = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
          static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
  pos_ += 4;
  return true;
}

bool Reader::fixed64(std::uint64_t& value) {
  if (remaining() < 8) return fail("buffer underflow");
  value = 0;
  // Little-endian: starting from the last byte leaves pos_[0] in the lowest bits.
  for (int i = 7; i >= 0; --i) value = (value << 8) | pos_[i];
  pos_ += 8;
  return true;
}

std::size_t Reader::count_repeats(std::uint32_t number, WireType type, const std::uint8_t* limit) const {
  if (limit > end_) limit = end_;
  // A key may have run past its message's end; its value's read then fails.
  if (pos_ >= limit) return 1;
  const std::uint8_t* p = pos_;
  const std::uint64_t wanted = field_key(number, type);
  std::size_t count = 1;
  if (!peek_past_value(p, limit, static_cast<std::uint64_t>(type))) return count;
  while (p < limit) {
    std::uint64_t k;
    if (!peek_varint(p, limit, k)) break;
    // The whole key is compared, so the same number with another wire type is not counted. Other
    // fields in between are stepped over.
    if (k == wanted) ++count;
    if (!peek_past_value(p, limit, k & 7)) break;
  }
  return count;
}

bool Reader::skip(std::uint32_t number, WireType type, int budget) {
  // Each nested group costs one level, which bounds the call depth. With a budget of 1 a group
  // must be empty, as even a varint inside it would be skipped with 0.
  if (budget <= 0) return fail("recursion limit reached");
  std::size_t size = 0;
  switch (type) {
    case WireType::Varint: {
      std::uint64_t ignored;
      return varint(ignored);
    }
    case WireType::SixtyFourBit: size = 8; break;
    case WireType::ThirtyTwoBit: size = 4; break;
    case WireType::LengthDelimited: {
      std::uint64_t n;
      if (!varint(n)) return false;
      if (n > remaining()) return fail("buffer underflow");
      size = static_cast<std::size_t>(n);
      break;
    }
    case WireType::StartGroup:
      for (;;) {
        std::uint32_t inner;
        WireType inner_type;
        if (!key(inner, inner_type)) return false;
        if (inner_type == WireType::EndGroup) {
          if (inner != number) return fail("unexpected end group tag");
          return true;
        }
        if (!skip(inner, inner_type, budget - 1)) return false;
      }
    // The loop above consumes the end key that closes a group, so one arriving here has no open
    // group.
    case WireType::EndGroup: return fail("unexpected end group tag");
  }
  if (size > remaining()) return fail("buffer underflow");
  pos_ += size;
  return true;
}

bool Reader::wrong_wire_type(WireType found, WireType expected) {
  std::string text = "invalid wire type: ";
  text += wire_type_name(found);
  text += " (expected ";
  text += wire_type_name(expected);
  text += ")";
  return fail(std::move(text));
}

}  // namespace tamric::proto
