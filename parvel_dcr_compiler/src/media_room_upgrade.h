// The body shared by the media families' upgrade functions, which read and
// write the room themselves around the family's upgrade: "Failed to decode
// input: " + the reader's debug form, then the family's own prefix before
// the upgrade's message. The rooms' writers cannot fail, so the families'
// "Failed to encode ...: " never occurs.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "error.h"
#include "errors.h"

namespace tamric::python {

template <typename Room, typename Upgrade>
Result<std::string, OsError> upgrade_room_text(const std::string& input, std::string_view upgrade_prefix,
                                               Upgrade upgrade) {
  auto room = Room::from_json(input);
  if (!room.has_value()) return OsError{"Failed to decode input: " + room.error().debug()};
  auto upgraded = python::prefixed(upgrade_prefix, upgrade(std::move(*room)));
  if (!upgraded.has_value()) return std::move(upgraded).error();
  return upgraded->to_json();
}

}  // namespace tamric::python
