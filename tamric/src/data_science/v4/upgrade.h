// The shape of every upgrade step from version 4 on: a static room stays
// static, an interactive room keeps its commits in order (id, name, room id
// and pin as written) and its automerge flag; only the configuration, and
// where the node generation changes the commit kind, are converted.
#pragma once

#include <utility>
#include <variant>

namespace tamric::data_science::v4 {

struct SameKind {
  template <typename Kind>
  Kind operator()(Kind kind) const {
    return kind;
  }
};

template <typename Next, typename Room, typename ConvertConfiguration, typename ConvertKind = SameKind>
Next upgrade_room(Room room, ConvertConfiguration convert_configuration, ConvertKind convert_kind = {}) {
  using NextCommit = typename Next::commit_type;
  if (auto* configuration = std::get_if<0>(&room.value)) {
    return Next{convert_configuration(std::move(*configuration))};
  }
  auto& interactive = std::get<1>(room.value);
  typename Next::interactive_type out;
  out.initial_configuration = convert_configuration(std::move(interactive.initial_configuration));
  out.commits.reserve(interactive.commits.size());
  for (auto& c : interactive.commits) {
    out.commits.push_back(NextCommit{std::move(c.id), std::move(c.name), std::move(c.enclave_data_room_id),
                                     std::move(c.history_pin), convert_kind(std::move(c.kind))});
  }
  out.enable_automerge_feature = interactive.enable_automerge_feature;
  return Next{std::move(out)};
}

}  // namespace tamric::data_science::v4
