/*
 * Hashes commits and room ids, and turns hexadecimal text and digests into raw bytes. A commit
 * gives the same digest whether it is encoded here or its length-delimited bytes are passed in,
 * because the length prefix is skipped before hashing. The templates in the header feed these
 * digests after the room id to form a pin.
 */
#include "data_science/shared/history_pin.h"

#include <algorithm>

#include "codec/hex.h"
#include "proto/codec.h"

namespace tamric::data_science::shared {

codec::Sha256Digest commit_digest(const proto::ConfigurationCommit& commit) {
  std::string body;
  body.reserve(proto::encoded_size(commit));
  proto::encode(commit, body);
  return codec::sha256(body);
}

codec::Sha256Digest length_delimited_commit_digest(std::string_view length_delimited) {
  // Past the length: a varint, whose last byte has the high bit clear.
  std::size_t body = 0;
  while (body < length_delimited.size() && (static_cast<unsigned char>(length_delimited[body]) & 0x80) != 0) ++body;
  // For a 150-byte body the prefix is 0x96 0x01: the loop stops at index 1 and hashing starts at
  // 2. The clamp keeps substr from throwing on empty input or a prefix that never ends, which hash
  // as an empty body.
  return codec::sha256(length_delimited.substr(std::min(body + 1, length_delimited.size())));
}

void feed_commit_digest(codec::Sha256& digest, const proto::ConfigurationCommit& commit) {
  const auto digest_of_commit = commit_digest(commit);
  digest.update(std::string_view(reinterpret_cast<const char*>(digest_of_commit.data()), digest_of_commit.size()));
}

codec::Sha256Digest initial_history_pin(std::string_view room_id) { return codec::sha256(room_id); }

Result<std::string> decode_enclave_data_room_id(std::string_view hex) {
  auto bytes = codec::hex_decode(hex);
  if (!bytes.has_value()) return fail("Failed to decode enclave_data_room_id: " + bytes.error().message);
  return std::move(bytes).value();
}

Result<std::string> decode_history_pin(std::string_view hex) {
  auto bytes = codec::hex_decode(hex);
  if (!bytes.has_value()) return fail("Failed to decode history_pin: " + bytes.error().message);
  return std::move(bytes).value();
}

std::string history_pin_bytes(const codec::Sha256Digest& pin) {
  return std::string(reinterpret_cast<const char*>(pin.data()), pin.size());
}

}  // namespace tamric::data_science::shared
