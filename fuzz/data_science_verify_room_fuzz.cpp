// Room verification with one side varied by the fuzzer: the input serves as
// the high-level JSON against a compiled room, as the encoded data room, and
// as one encoded commit. A value or an error, never a crash; whatever
// verifies reads back as the JSON that was given.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data_science_fuzz.h"
#include "driver/target.h"

namespace data_science_verify_room_fuzz {

TAMRIC_FUZZ_TARGET(data_science_verify_room_fuzz) {
  namespace ds = tamric::data_science;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  for (const auto& fixture : ds::fuzz::fixtures()) {
    const auto& room = fixture.room;
    auto as_json = ds::verify_data_room(room.data_room, room.commits, input);
    if (as_json.has_value()) {
      auto given = ds::DataScienceDataRoom::from_json(input);
      if (!given.has_value() || !(*given == *as_json)) tamric::panic("verified room differs from the given one");
    }
    (void)ds::verify_data_room(input, room.commits, room.high_level);
    (void)ds::verify_data_room(room.data_room, std::vector<std::string>{std::string(input)}, room.high_level);
  }
  return 0;
}

}  // namespace data_science_verify_room_fuzz
