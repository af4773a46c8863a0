// Lookalike media rooms and creation requests from any bytes: a value or an
// error; every value read writes to text that reads back to it (and writes
// the same text again); creation, the queries and compilation never fail on
// what they cannot refuse.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "driver/target.h"
#include "error.h"
#include "lookalike_media/compiler/create.h"
#include "lookalike_media/compiler/operations.h"

namespace lookalike_media_documents_fuzz {

namespace {

using namespace tamric;
using namespace tamric::lookalike_media;
namespace lm = tamric::lookalike_media::compiler;

template <typename T>
void check_round_trip(const T& value, std::string_view what) {
  const std::string written = value.to_json();
  auto again = T::from_json(written);
  if (!again.has_value() || !(*again == value) || again->to_json() != written) {
    panic(std::string(what) + " does not read back: " + written);
  }
}

void check_room(std::string_view text) {
  auto room = LookalikeMediaDcr::from_json(text);
  if (!room.has_value()) return;
  check_round_trip(*room, "room");
  const auto features = lm::get_features(*room);
  const auto* wrapper = std::get_if<LookalikeMediaDcrWrapper>(&room->value);
  if (wrapper != nullptr && features != wrapper->features) panic("the features of a v3 room are not as stored");
  if (wrapper == nullptr && features.size() != 1) panic("a flat room has one feature");
  // Every format has a name, so the requirements never fail.
  if (!lm::get_consumed_datasets(*room).has_value()) panic("consumed data sets failed");
  // Every format and compute version has a compiler: a room compiles or
  // fails with a message (null compute among them).
  auto compiled = lm::compile_dcr(*room);
  if (!compiled.has_value() && compiled.error().message.empty()) panic("a compilation failed without a message");
}

void check_creation(std::string_view text) {
  auto request = CreateLookalikeMediaDcr::from_json(text);
  if (!request.has_value()) return;
  check_round_trip(*request, "creation request");
  const std::size_t version = request->version_index();
  auto room = lm::create_dcr(std::move(*request));
  if (!room.has_value()) panic("creation failed: " + room.error().message);
  if (room->version_index() != version) panic("creation changed the format version");
  check_round_trip(*room, "created room");
}

}  // namespace

TAMRIC_FUZZ_TARGET(lookalike_media_documents_fuzz) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  check_room(text);
  check_creation(text);
  return 0;
}

}  // namespace lookalike_media_documents_fuzz
