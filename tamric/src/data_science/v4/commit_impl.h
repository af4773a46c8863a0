// The commit compilation of versions 4 to 8 over their context type; only
// the commit.cpp and data_room.cpp of those versions include it.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data_science/shared/history_pin.h"
#include "data_science/shared/permissions.h"
#include "data_science/v4/commit.h"
#include "data_science/v4/commit/history_pin.h"
#include "data_science/v4/shared/history.h"
#include "proto/codec.h"

namespace tamric::data_science::v4::commit {

// Compiles one commit against the state its pin names. The context is owned here and changed along
// the way, so a failure discards it half changed, and success returns it with the commit in its
// history, ready for the next one.
template <typename Context>
Result<CommitCompileOutputOf<typename Context::commit_type, Context>> compile_with(typename Context::commit_type commit, Context context,
                                                    const VersionCompilersOf<typename Context::node_type>& version) {
  using Entry = typename Context::history_entry_type;
  // Copied before the specifications are moved out of the commit below; the history entry and the
  // output both keep the whole document.
  const auto source = commit;
  const std::string room_id = TRY(data_science::shared::decode_enclave_data_room_id(commit.enclave_data_room_id));
  const auto pins = shared::known_history_pins(context, room_id);
  const std::string pin = TRY(data_science::shared::decode_history_pin(commit.history_pin));
  const auto found = std::find_if(pins.begin(), pins.end(), [&](const codec::Sha256Digest& known) {
    return data_science::shared::history_pin_bytes(known) == pin;
  });
  // A pin is a SHA-256 digest, so a decoded value of any length but 32 bytes names no state.
  if (pin.size() != 32 || found == pins.end()) return fail(data_science::shared::kUnknownHistoryPin);
  // Only a match on the last known pin counts as building on the current state. This decides the
  // conflict message and which permissions are extended below.
  const bool on_latest = found + 1 == pins.end();

  auto& add = std::get<0>(commit.kind.value);
  auto& node = add.node;
  const std::string node_id = node.id;
  // The node map also holds nodes from commits later than the pinned state, so an id clash there
  // is reported as a merge conflict. This test must come before the emplace, which would report
  // the same clash as a plain duplicate.
  if (!on_latest && context.nodes.contains(node_id)) {
    return fail("Merge conflict: Trying to add node that was added previously");
  }
  // The node joins the map before anything is compiled, because the node and participant compilers
  // below are given this map.
  if (!context.nodes.emplace(node_id, node).second) return fail("Node with id " + node_id + " already exists");

  shared::Elements additions;
  for (auto& specification : add.enclave_specifications) {
    // Specifications go first, since the node compiler is handed the worker protocols they are
    // added with.
    TRY(data_science::shared::add_enclave_specification(std::move(specification), additions,
                                                        context.worker_protocols));
  }
  // The context does not carry the room's "enableForceSparkValidation": a
  // node a commit adds never forces Spark.
  TRY(version.compile_node(node, additions, context.worker_protocols, context.nodes, false));

  shared::Elements changes;
  auto compile_into = [&](const Participant& participant, shared::Elements& into) -> Status {
    return version.compile_participant(
        participant,
        data_science::shared::base_user_permissions(context.enable_development, context.interactive), into,
        context.nodes);
  };
  for (const auto& analyst : add.analysts) {
    const ParticipantPermission grant{AnalystPermission{node_id}};
    auto existing = std::find_if(context.participants.begin(), context.participants.end(),
                                 [&](const Participant& p) { return p.user == analyst; });
    if (existing == context.participants.end()) {
      // No look at the pinned state is needed: commits never remove participants, so a user
      // missing now was missing then too.
      context.participants.push_back(Participant{analyst, {grant}});
      TRY(compile_into(context.participants.back(), additions));
      continue;
    }
    // Participants are shared with earlier states: change a copy.
    const auto at = static_cast<std::size_t>(existing - context.participants.begin());
    Participant updated = *existing;
    updated.permissions.push_back(grant);
    // The current list gains the grant even when the commit builds on an older state, so it holds
    // this grant beside those of later commits.
    context.participants.replace(at, std::move(updated));
    if (on_latest) {
      TRY(compile_into(std::as_const(context.participants)[at], changes));
      continue;
    }
    // A commit on an older state changes what the user held in that state;
    // a user who joined later is added afresh there, under the element id
    // that the later commit already used.
    auto pinned = TRY(resolve_history_pin(context, room_id, pin, analyst));
    // For example, an analyst who held node a in the pinned state and got node b later is written
    // with a and the new node, without b.
    if (pinned) {
      pinned->permissions.push_back(grant);
      TRY(compile_into(*pinned, changes));
    } else {
      TRY(compile_into(Participant{analyst, {grant}}, additions));
    }
  }

  proto::ConfigurationCommit configuration_commit;
  configuration_commit.id = commit.id;
  configuration_commit.name = commit.name;
  configuration_commit.data_room_id = room_id;
  configuration_commit.data_room_history_pin = pin;
  configuration_commit.modifications.reserve(additions.size() + changes.size());
  // Additions come before changes, whatever the order of the analysts: new, existing, new gives
  // two additions and then one change. Another order would change the encoded bytes and the pin
  // made from them.
  for (auto& element : additions) {
    configuration_commit.modifications.push_back({proto::AddModification{std::move(element)}});
  }
  for (auto& element : changes) {
    configuration_commit.modifications.push_back({proto::ChangeModification{std::move(element)}});
  }

  // Encoded once, for the pin and for the caller.
  std::string encoded = proto::encode_length_delimited(configuration_commit);
  const auto digest = data_science::shared::length_delimited_commit_digest(encoded);
  // Taken before the entry is pushed, while the history still holds only the earlier commits.
  const auto next_pin = data_science::shared::history_pin_after(room_id, context.history, digest);
  Entry entry{source, configuration_commit, {}, next_pin, digest};
  // Keeps the participants as they stand after this commit; resolve_history_pin reads this index
  // when a later commit names this pin.
  data_science::shared::index_participants_by_user(context.participants, entry.participants_by_user);
  context.history.push_back(std::move(entry));
  return CommitCompileOutputOf<typename Context::commit_type, Context>{source, std::move(configuration_commit),
                                                                        std::move(context), std::move(encoded)};
}

// Compiles the document afresh and hands the result, success or failure, to the comparison with
// the given commit.
template <typename Context>
Result<typename Context::commit_type, VerificationError> verify_with(proto::ConfigurationCommit given,
                                                                     typename Context::commit_type commit,
                                                                     Context context,
                                                                     const VersionCompilersOf<typename Context::node_type>& version) {
  return verify_recompiled_commit(given, compile_with(std::move(commit), std::move(context), version));
}

}  // namespace tamric::data_science::v4::commit
