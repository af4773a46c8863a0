// The history pin operations of the commit compilers of v9 and v11 to v16.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data_science/shared/history_pin.h"

namespace tamric::data_science::v9::commit {

template <typename History>
codec::Sha256Digest compute_history_pin(std::string_view room_id, const History& history,
                                        const proto::ConfigurationCommit& commit) {
  return data_science::shared::compute_history_pin(room_id, history, commit);
}

// "Failed to decode history_pin: " + the hexadecimal decoder's text.
inline std::string format_history_pin_decode_error(const CompileError& hex_error) {
  return "Failed to decode history_pin: " + hex_error.message;
}

}  // namespace tamric::data_science::v9::commit
