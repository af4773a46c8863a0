// The history pins a commit of version 4 or 5 may name.
#pragma once

#include <vector>

#include "codec/sha256.h"
#include "data_science/shared/history_pin.h"

namespace tamric::data_science::v4::shared {

// SHA-256 of the room id, then the pin of every history entry, oldest first.
template <typename Context>
std::vector<codec::Sha256Digest> known_history_pins(const Context& context, std::string_view room_id) {
  std::vector<codec::Sha256Digest> pins;
  pins.reserve(context.history.size() + 1);
  pins.push_back(data_science::shared::initial_history_pin(room_id));
  for (const auto& entry : context.history) pins.push_back(entry.history_pin);
  return pins;
}

}  // namespace tamric::data_science::v4::shared
