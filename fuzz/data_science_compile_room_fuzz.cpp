// Data science rooms of any version from arbitrary text, through the room
// compile operation. A value or an error, never a crash; a room that
// compiles reads back from its own high-level JSON, compiles the same way
// again, and verifies against its compilation.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data_science/dispatch.h"
#include "data_science/documents.h"
#include "driver/target.h"
#include "error.h"

namespace data_science_compile_room_fuzz {

TAMRIC_FUZZ_TARGET(data_science_compile_room_fuzz) {
  namespace ds = tamric::data_science;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto read = ds::DataScienceDataRoom::from_json(text);
  if (!read.has_value()) return 0;
  // The claims below hold for a room that has been written once: an infinite
  // optional ratio (a number beyond f32) is written as null, which reads back
  // as "not set".
  auto room = ds::DataScienceDataRoom::from_json(read->to_json());
  if (!room.has_value()) tamric::panic("written room does not read back");
  auto compiled = ds::compile_data_science_data_room(*room);
  if (!compiled.has_value()) return 0;
  auto reread = ds::DataScienceDataRoom::from_json(compiled->high_level);
  if (!reread.has_value() || !(*reread == *room)) tamric::panic("high-level JSON does not read back");
  auto again = ds::compile_data_science_data_room(std::move(*reread));
  if (!again.has_value() || again->data_room != compiled->data_room || again->commits != compiled->commits) {
    tamric::panic("compilation is not repeatable");
  }
  auto verified = ds::verify_data_room(compiled->data_room, compiled->commits, compiled->high_level);
  if (!verified.has_value()) tamric::panic("compiled room does not verify: " + verified.error().text());
  return 0;
}

}  // namespace data_science_compile_room_fuzz
