// History pins: the SHA-256 that names one state of an interactive room, the
// room id followed by the digests of the commits applied so far. Every pin is
// recomputed over the whole sequence from the room id; none is derived from
// the previous pin.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "codec/sha256.h"
#include "error.h"
#include "proto/configuration_commit.h"

namespace tamric::data_science::shared {

inline constexpr const char* kUnknownHistoryPin = "History pin does not refer to an existing history";

// SHA-256 of the commit's encoding without length prefix (the one place a
// commit is hashed unprefixed).
codec::Sha256Digest commit_digest(const proto::ConfigurationCommit& commit);

// The same over the commit's length-delimited encoding.
codec::Sha256Digest length_delimited_commit_digest(std::string_view length_delimited);

// Feeds commit_digest(commit) into the running digest.
void feed_commit_digest(codec::Sha256& digest, const proto::ConfigurationCommit& commit);

// P0 = SHA-256(room id): the pin of the initial configuration.
codec::Sha256Digest initial_history_pin(std::string_view room_id);

// SHA-256(room id ‖ digest(c1) ‖ ... ‖ digest(cn) ‖ new_commit_digest) over
// the configuration commits of the history entries (their kept digests where
// set), in order, and the digest of the new commit.
template <typename History>
codec::Sha256Digest history_pin_after(std::string_view room_id, const History& history,
                                      const codec::Sha256Digest& new_commit_digest) {
  auto bytes = [](const codec::Sha256Digest& d) {
    return std::string_view(reinterpret_cast<const char*>(d.data()), d.size());
  };
  codec::Sha256 digest;
  digest.update(room_id);
  for (const auto& entry : history) {
    if (entry.commit_digest) {
      digest.update(bytes(*entry.commit_digest));
    } else {
      feed_commit_digest(digest, entry.configuration_commit);
    }
  }
  digest.update(bytes(new_commit_digest));
  return digest.finish();
}

// The same with the new commit itself.
template <typename History>
codec::Sha256Digest compute_history_pin(std::string_view room_id, const History& history,
                                        const proto::ConfigurationCommit& commit) {
  return history_pin_after(room_id, history, commit_digest(commit));
}

// The state that a decoded pin names among the valid pins [P0, P1 ... Pn]:
// 0 for the initial configuration (P0 from this commit's room id), k for the
// state after commit k (the first entry whose stored pin matches). A pin that
// is not 32 bytes or matches none fails with kUnknownHistoryPin. A result
// below history.size() names an earlier state: the commit is a merge.
template <typename History>
Result<std::size_t> find_history_state(std::string_view room_id, const History& history,
                                       std::string_view pin) {
  auto same = [&](const codec::Sha256Digest& valid) {
    return pin.size() == valid.size() &&
           std::string_view(reinterpret_cast<const char*>(valid.data()), valid.size()) == pin;
  };
  if (pin.size() != codec::Sha256Digest{}.size()) return fail(kUnknownHistoryPin);
  if (same(initial_history_pin(room_id))) return std::size_t{0};
  for (std::size_t k = 0; k < history.size(); ++k) {
    if (same(history[k].history_pin)) return k + 1;
  }
  return fail(kUnknownHistoryPin);
}

// The two hexadecimal members of a commit, decoded with the compilers' texts:
// "Failed to decode enclave_data_room_id: " / "Failed to decode history_pin: "
// + the hexadecimal decoder's text.
Result<std::string> decode_enclave_data_room_id(std::string_view hex);
Result<std::string> decode_history_pin(std::string_view hex);

// The pin as the bytes of a ConfigurationCommit's data_room_history_pin.
std::string history_pin_bytes(const codec::Sha256Digest& pin);

}  // namespace tamric::data_science::shared
