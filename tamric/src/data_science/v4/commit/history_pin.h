// The history pin operations of the commit compilers of v4 to v8.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "data_science/participant.h"
#include "data_science/shared/history_pin.h"

namespace tamric::data_science::v4::commit {

// The pin of the state after `commit`, over the room id and the history
// (entries of v4 to v8).
template <typename History>
codec::Sha256Digest compute_history_pin(std::string_view room_id, const History& history,
                                        const proto::ConfigurationCommit& commit) {
  return data_science::shared::compute_history_pin(room_id, history, commit);
}

// The participant `user` as it stood in the state the pin names: the
// context's own index for P0, else the index of the first history entry with
// that pin; nothing when the user was no participant then. A pin naming no
// state fails with "History pin does not refer to an existing history".
// Serves the contexts of v4, v5 and v7.
template <typename Context>
Result<std::optional<Participant>> resolve_history_pin(const Context& context, std::string_view room_id,
                                                       std::string_view pin, std::string_view user) {
  auto state = TRY(data_science::shared::find_history_state(room_id, context.history, pin));
  const auto& index = state == 0 ? context.participants_by_user : context.history[state - 1].participants_by_user;
  const Participant* found = index.find(user);
  if (found == nullptr) return std::optional<Participant>();
  return std::optional<Participant>(*found);
}

}  // namespace tamric::data_science::v4::commit
