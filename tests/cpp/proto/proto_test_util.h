// Helpers of the protobuf tests: spaced hex for bytes, and gtest printing of
// messages as the hex of their encoding.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "codec/hex.h"
#include "proto/codec.h"

namespace tamric::proto {

// "0a 01 72" -> bytes; spaces are ignored.
inline std::string unhex(std::string_view spaced) {
  std::string digits;
  for (char c : spaced) {
    if (c != ' ') digits += c;
  }
  auto bytes = codec::hex_decode(digits);
  if (!bytes.has_value()) panic("bad hex in test: " + std::string(spaced));
  return *bytes;
}

// Bytes -> "0a 01 72".
inline std::string spaced_hex(std::string_view bytes) {
  std::string hex = codec::hex_encode(bytes);
  std::string out;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    if (i) out += ' ';
    out += hex.substr(i, 2);
  }
  return out;
}

template <HasSchema M>
std::string body_hex(const M& message) {
  std::string out;
  encode(message, out);
  return spaced_hex(out);
}

template <HasSchema M>
void PrintTo(const M& message, std::ostream* os) {
  *os << "<" << schema<M>.name << " " << body_hex(message) << ">";
}

// The error text of decoding spaced hex as a length-delimited M, or "ok".
template <HasSchema M>
std::string decode_error_text(std::string_view spaced) {
  auto r = decode_length_delimited<M>(unhex(spaced));
  return r.has_value() ? "ok" : r.error().text();
}

// Decodes spaced hex as a length-delimited M and re-encodes its body.
template <HasSchema M>
std::string reencode(std::string_view spaced) {
  auto r = decode_length_delimited<M>(unhex(spaced));
  if (!r.has_value()) return "error: " + r.error().text();
  return body_hex(*r);
}

}  // namespace tamric::proto
