/*
 * Gives the lookalike room and its creation request their JSON entry points, all running on the
 * schemas declared beside the types. Reading parses the text first and reworks only a failure,
 * while writing goes straight through the schema.
 */
#include "lookalike_media/compiler/document.h"

#include <utility>

namespace tamric::lookalike_media {

json::Result<LookalikeMediaDcr> LookalikeMediaDcr::from_json(std::string_view text) {
  auto room = json::from_str<LookalikeMediaDcr>(text);
  if (!room.has_value()) return json::without_position_for_bare_tag(std::move(room).error());
  return room;
}

std::string LookalikeMediaDcr::to_json() const { return json::to_string(*this); }

// This function, read_value and write are the three pointers codec() hands out, so their
// signatures must stay in step with json::custom.
bool LookalikeMediaDcr::read_text(json::Reader& r, LookalikeMediaDcr& out) { return json::read(r, out); }

bool LookalikeMediaDcr::read_value(json::ValueIn& in, const json::Value& v, LookalikeMediaDcr& out) {
  return json::read(in, v, out);
}

void LookalikeMediaDcr::write(std::string& out, const LookalikeMediaDcr& room) { json::write(out, room); }

json::Result<CreateLookalikeMediaDcr> CreateLookalikeMediaDcr::from_json(std::string_view text) {
  auto request = json::from_str<CreateLookalikeMediaDcr>(text);
  if (!request.has_value()) return json::without_position_for_bare_tag(std::move(request).error());
  return request;
}

std::string CreateLookalikeMediaDcr::to_json() const { return json::to_string(*this); }

}  // namespace tamric::lookalike_media
