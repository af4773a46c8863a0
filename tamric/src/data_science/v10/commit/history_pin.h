// The history pin computation of the v10 commit compiler.
#pragma once

#include <string_view>
#include <vector>

#include "data_science/shared/history_pin.h"

namespace tamric::data_science::v10::commit {

template <typename History>
codec::Sha256Digest compute_history_pin(std::string_view room_id, const History& history,
                                        const proto::ConfigurationCommit& commit) {
  return data_science::shared::compute_history_pin(room_id, history, commit);
}

}  // namespace tamric::data_science::v10::commit
