// AB media rooms of every compute version compiled from any text: an error
// or the encoded room, and the same bytes when compiled again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ab_media/data_room/operations.h"
#include "driver/target.h"
#include "error.h"

namespace ab_media_v0_compile_fuzz {

TAMRIC_FUZZ_TARGET(ab_media_v0_compile_fuzz) {
  using namespace tamric;
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto first = ab_media::data_room::compile_ab_media_dcr_serialized(text);
  auto second = ab_media::data_room::compile_ab_media_dcr_serialized(text);
  if (first.has_value() != second.has_value()) panic("a room compiled only once");
  if (first.has_value()) {
    if (*first != *second) panic("a room compiled to different bytes");
  } else if (first.error().message != second.error().message) {
    panic("a room failed with different errors");
  }
  return 0;
}

}  // namespace ab_media_v0_compile_fuzz
