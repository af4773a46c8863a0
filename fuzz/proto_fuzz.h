// The property every protobuf decoder entry point is fuzzed for: any input
// gives a value or an error, never a crash; a decoded value re-encodes to
// bytes that decode to an equal value and re-encode identically.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "error.h"
#include "proto/codec.h"

namespace tamric::proto::fuzz {

template <typename M>
void check_decoder(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  auto decoded = decode_length_delimited<M>(input);
  if (!decoded.has_value()) {
    if (decoded.error().text().empty()) panic("empty decode error");
    return;
  }
  std::string bytes = encode_length_delimited(*decoded);
  auto again = decode_length_delimited<M>(bytes);
  if (!again.has_value()) panic("re-encoded message does not decode: " + again.error().text());
  if (!(*again == *decoded)) panic("re-encoded message decodes to another value");
  if (encode_length_delimited(*again) != bytes) panic("encoding is not stable");
  // The bare body decodes to the same value too.
  std::string body;
  encode(*decoded, body);
  auto from_body = decode<M>(body);
  if (!from_body.has_value() || !(*from_body == *decoded)) panic("body does not decode to the same value");
}

}  // namespace tamric::proto::fuzz
