// Decoding primitives over one input buffer. Every read is bounded by the end
// of the whole input; an embedded message's own limit is checked by its caller
// after its last field, which is how "delimited length exceeded" arises.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "proto/decode_error.h"
#include "proto/wire.h"

namespace tamric::proto {

// Messages nest at most this deep; the top-level message is level 1.
inline constexpr int kRecursionLimit = 100;

class Reader {
 public:
  Reader(const std::uint8_t* begin, const std::uint8_t* end, DecodeError* error)
      : pos_(begin), end_(end), error_(error) {}

  const std::uint8_t* pos() const { return pos_; }
  std::size_t remaining() const { return static_cast<std::size_t>(end_ - pos_); }

  // Each returns false after recording the failure's description.
  bool fail(std::string description);
  bool varint(std::uint64_t& value);
  bool key(std::uint32_t& number, WireType& type);
  // A varint length that must fit into the rest of the input.
  bool length(std::size_t& size);
  bool fixed32(std::uint32_t& value);
  bool fixed64(std::uint64_t& value);
  // Reads size bytes that length() has already checked.
  const char* take(std::size_t size) {
    const char* p = reinterpret_cast<const char*>(pos_);
    pos_ += size;
    return p;
  }
  // How many fields with this number and wire type there are from the value
  // at the current position (counted) up to limit: a hint for sizing a list,
  // so it stops quietly at a group or at anything malformed.
  std::size_t count_repeats(std::uint32_t number, WireType type, const std::uint8_t* limit) const;
  // Skips an unknown field; budget is what is left of the recursion limit.
  bool skip(std::uint32_t number, WireType type, int budget);
  // Adds the pair of the message and field that the failure passes through.
  void push_path(const char* message, const char* field) { error_->path.emplace_back(message, field); }
  // The failure of a known field with another wire type than its kind's.
  bool wrong_wire_type(WireType found, WireType expected);

 private:
  bool varint_slow(std::uint64_t& value);
  bool key_slow(std::uint32_t& number, WireType& type);

  const std::uint8_t* pos_;
  const std::uint8_t* end_;
  DecodeError* error_;
};

inline bool Reader::varint(std::uint64_t& value) {
  if (pos_ < end_ && *pos_ < 0x80) {
    value = *pos_++;
    return true;
  }
  return varint_slow(value);
}

// Most keys are one byte: a field number below 16 and a valid wire type.
inline bool Reader::key(std::uint32_t& number, WireType& type) {
  if (pos_ < end_) {
    const std::uint8_t k = *pos_;
    if (k < 0x80 && (k & 7) <= 5 && (k >> 3) != 0) {
      ++pos_;
      number = k >> 3;
      type = static_cast<WireType>(k & 7);
      return true;
    }
  }
  return key_slow(number, type);
}

inline bool Reader::length(std::size_t& size) {
  std::uint64_t n;
  if (!varint(n)) return false;
  if (n > remaining()) return fail("buffer underflow");
  size = static_cast<std::size_t>(n);
  return true;
}

}  // namespace tamric::proto
