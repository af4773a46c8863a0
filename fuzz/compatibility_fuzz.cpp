// The compatibility checks between data labs and media rooms over any pair
// of texts (split at the first line feed: the data lab, then the room; the
// room is tried as each family's): an answer or the reader's message, the
// data lab's first; an AB media room and
// a media insights room of equal requirements get the same answer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ab_media/data_room/dcr.h"
#include "data_lab/document.h"
#include "driver/target.h"
#include "error.h"
#include "compatibility/compatibility.h"
#include "lookalike_media/compiler/document.h"

namespace compatibility_fuzz {

namespace {

using namespace tamric;

std::string error_text(const Result<bool>& result) { return result.has_value() ? "" : result.error().message; }

}  // namespace

TAMRIC_FUZZ_TARGET(compatibility_fuzz) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\n');
  const std::string lab_text(input.substr(0, split));
  const std::string room_text(split == std::string_view::npos ? std::string_view() : input.substr(split + 1));

  auto ab = compatibility::is_data_lab_compatible_with_ab_media_dcr_serialized(lab_text, room_text);
  auto mi = compatibility::is_data_lab_compatible_with_media_insights_dcr_serialized(lab_text, room_text);
  auto lm = compatibility::is_data_lab_compatible_with_lookalike_media_dcr_serialized(lab_text, room_text);
  auto lab = data_lab::DataLab::from_json(lab_text);
  if (!lab.has_value()) {
    const std::string expected = lab.error().display();
    if (error_text(ab) != expected || error_text(mi) != expected || error_text(lm) != expected) {
      panic("the data lab's failure is not the answer");
    }
    return 0;
  }
  auto lookalike = lookalike_media::LookalikeMediaDcr::from_json(room_text);
  if (lookalike.has_value()) {
    auto checked = compatibility::check_lookalike_compatibility(*lab, *lookalike);
    if (checked.has_value() != lm.has_value() || (checked.has_value() && *checked != *lm)) {
      panic("lookalike entry and check differ");
    }
  } else if (error_text(lm) != lookalike.error().display()) {
    panic("the lookalike room's failure is not the answer");
  }
  auto room = ab_media::AbMediaDcr::from_json(room_text);
  if (room.has_value() != ab.has_value()) panic("the AB media check disagrees with the room reader");
  if (room.has_value()) {
    // Every AB media room reads as a media insights room too.
    if (!mi.has_value() || *mi != *ab) panic("equal requirements, different answers");
    if (*ab != compatibility::check_consumer_compatibility(*lab, room->inner().consumes)) panic("entry and check differ");
  }
  return 0;
}

}  // namespace compatibility_fuzz
