// The commit compilation of versions 4 and 5 over their commit type; only
// v4/commit.cpp and v5/commit.cpp include it.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "codec/hex.h"
#include "codec/sha256.h"
#include "data_science/v4/commit.h"
#include "data_science/v4/interim_helpers.h"
#include "proto/text_form.h"

namespace tamric::data_science::v4::commit {

template <typename Commit>
std::vector<std::string> known_history_pins_of(const CommitCompileContextOf<Commit>& context,
                                               std::string_view room_id) {
  std::vector<std::string> pins;
  pins.reserve(context.history.size() + 1);
  const auto initial = codec::sha256(room_id);
  pins.emplace_back(reinterpret_cast<const char*>(initial.data()), initial.size());
  for (const auto& entry : context.history) pins.push_back(entry.history_pin);
  return pins;
}

template <typename Commit>
Result<std::optional<Participant>> resolve_history_pin_of(const CommitCompileContextOf<Commit>& context,
                                                          std::string_view room_id, std::string_view pin,
                                                          std::string_view user) {
  const shared::ParticipantIndex* state = nullptr;
  if (pin.size() == 32) {
    const auto initial = codec::sha256(room_id);
    if (pin == std::string_view(reinterpret_cast<const char*>(initial.data()), initial.size())) {
      state = &context.participants_by_user;
    } else {
      for (const auto& entry : context.history) {
        if (entry.history_pin == pin) {
          state = &entry.participants_by_user;
          break;
        }
      }
    }
  }
  if (state == nullptr) return fail("History pin does not refer to an existing history");
  auto it = state->find(std::string(user));
  if (it == state->end()) return std::optional<Participant>{};
  return std::optional<Participant>{it->second};
}

template <typename Commit>
std::string compute_history_pin_of(std::string_view room_id, const std::vector<CommitHistoryEntryOf<Commit>>& history,
                                   const proto::ConfigurationCommit& commit) {
  std::vector<const proto::ConfigurationCommit*> commits;
  commits.reserve(history.size() + 1);
  for (const auto& entry : history) commits.push_back(&entry.configuration_commit);
  commits.push_back(&commit);
  return interim::compute_history_pin(room_id, commits);
}

template <typename Commit>
Result<CommitCompileOutputOf<Commit>> compile_with(Commit commit, CommitCompileContextOf<Commit> context,
                                                   const VersionCompilers& version) {
  const Commit source = commit;
  auto room_id = codec::hex_decode(commit.enclave_data_room_id);
  if (!room_id) return fail("Failed to decode enclave_data_room_id: " + room_id.error().message);
  const auto pins = known_history_pins_of(context, *room_id);
  auto pin = codec::hex_decode(commit.history_pin);
  if (!pin) return fail("Failed to decode history_pin: " + pin.error().message);
  const auto found = std::find(pins.begin(), pins.end(), *pin);
  if (pin->size() != 32 || found == pins.end()) return fail("History pin does not refer to an existing history");
  const bool on_latest = found + 1 == pins.end();

  auto& add = std::get<0>(commit.kind.value);
  NodeV2& node = add.node;
  const std::string node_id = node.id;
  if (!on_latest && context.nodes.contains(node_id)) {
    return fail("Merge conflict: Trying to add node that was added previously");
  }
  if (!context.nodes.emplace(node_id, node).second) return fail("Node with id " + node_id + " already exists");

  shared::Elements additions;
  for (auto& specification : add.enclave_specifications) {
    TRY(interim::add_enclave_specification(std::move(specification), additions, context.worker_protocols));
  }
  TRY(version.compile_node(std::move(node), additions, context.worker_protocols, context.nodes));

  shared::Elements changes;
  auto compile_into = [&](Participant participant, shared::Elements& into) -> Status {
    return version.compile_participant(std::move(participant),
                                       interim::base_user_permissions(context.enable_development, context.interactive),
                                       into, context.nodes);
  };
  for (const auto& analyst : add.analysts) {
    const ParticipantPermission grant{AnalystPermission{node_id}};
    auto existing = std::find_if(context.participants.begin(), context.participants.end(),
                                 [&](const Participant& p) { return p.user == analyst; });
    if (existing == context.participants.end()) {
      Participant joined{analyst, {grant}};
      context.participants.push_back(joined);
      TRY(compile_into(std::move(joined), additions));
      continue;
    }
    existing->permissions.push_back(grant);
    if (on_latest) {
      TRY(compile_into(*existing, changes));
      continue;
    }
    // A commit on an older state changes what the user held in that state;
    // a user who joined later is added afresh, with the id the later commit
    // already used.
    auto pinned = TRY(resolve_history_pin_of(context, *room_id, *pin, analyst));
    if (pinned) {
      pinned->permissions.push_back(grant);
      TRY(compile_into(std::move(*pinned), changes));
    } else {
      TRY(compile_into(Participant{analyst, {grant}}, additions));
    }
  }

  proto::ConfigurationCommit configuration_commit;
  configuration_commit.id = commit.id;
  configuration_commit.name = commit.name;
  configuration_commit.data_room_id = *room_id;
  configuration_commit.data_room_history_pin = *pin;
  configuration_commit.modifications.reserve(additions.size() + changes.size());
  for (auto& element : additions) {
    configuration_commit.modifications.push_back({proto::AddModification{std::move(element)}});
  }
  for (auto& element : changes) {
    configuration_commit.modifications.push_back({proto::ChangeModification{std::move(element)}});
  }

  std::string next_pin = compute_history_pin_of(*room_id, context.history, configuration_commit);
  context.history.push_back(CommitHistoryEntryOf<Commit>{
      source, configuration_commit, interim::index_participants_by_user(context.participants), std::move(next_pin)});
  return CommitCompileOutputOf<Commit>{source, std::move(configuration_commit), std::move(context)};
}

template <typename Commit>
Result<Commit, VerificationError> verify_with(proto::ConfigurationCommit given, Commit commit,
                                              CommitCompileContextOf<Commit> context, const VersionCompilers& version) {
  auto compiled = compile_with(std::move(commit), std::move(context), version);
  if (!compiled) return Unexpected<VerificationError>{VerificationError{std::move(compiled.error())}};
  if (!(compiled->configuration_commit == given)) {
    std::string text = "Expected: ";
    proto::debug_text(given, proto::Layout::SingleLine, text);
    text += " but got: ";
    proto::debug_text(compiled->configuration_commit, proto::Layout::SingleLine, text);
    return Unexpected<VerificationError>{VerificationError{std::move(text)}};
  }
  return std::move(compiled->commit);
}

}  // namespace tamric::data_science::v4::commit
