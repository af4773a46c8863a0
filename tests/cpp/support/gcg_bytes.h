// Building and showing driver messages in request and response tests.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "codec/hex.h"
#include "proto/codec.h"
#include "proto/gcg_response.h"

namespace tamric::test_support {

inline std::string hex_of(std::string_view bytes) { return codec::hex_encode(bytes); }

// A length as its varint bytes, in hex.
inline std::string varint_hex(std::size_t n) {
  std::string bytes;
  for (; n >= 0x80; n >>= 7) bytes += static_cast<char>((n & 0x7f) | 0x80);
  bytes += static_cast<char>(n);
  return hex_of(bytes);
}

// The answer of case `Case` holding `value`.
template <std::size_t Case, typename T>
proto::GcgResponse::Response answer(T value) {
  return proto::GcgResponse::Response{std::in_place_index<Case>, std::move(value)};
}

// The length-delimited GcgResponse holding `answer`.
inline std::string response_bytes(proto::GcgResponse::Response answer) {
  proto::GcgResponse response;
  response.gcg_response = std::move(answer);
  return proto::encode_length_delimited(response);
}

}  // namespace tamric::test_support
