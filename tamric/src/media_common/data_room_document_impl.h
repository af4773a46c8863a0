// The readers and the writer of the media room document, for the one .cpp of
// a family that instantiates them:
//
//   #include "media_common/data_room_document_impl.h"
//   template struct tamric::media_common::Dcr<MediaInsightsFamily>;
#pragma once

#include <utility>

#include "media_common/data_room_document.h"

namespace tamric::media_common {

template <typename Family>
json::Result<Dcr<Family>> Dcr<Family>::from_json(std::string_view text) {
  auto room = json::from_str<Dcr<Family>>(text);
  if constexpr (requires { Family::kBareTagWithoutPosition; }) {
    // Only a document that is a string is a bare tag: the same message from
    // a formula inside "consumes" keeps its position.
    const auto first = text.find_first_not_of(" \t\n\r");
    if (Family::kBareTagWithoutPosition && !room.has_value() && first != std::string_view::npos &&
        text[first] == '"') {
      return json::without_position_for_bare_tag(std::move(room).error());
    }
  }
  return room;
}

template <typename Family>
std::string Dcr<Family>::to_json() const {
  return json::to_string(*this);
}

template <typename Family>
bool Dcr<Family>::read_text(json::Reader& r, Dcr& out) {
  return json::read(r, out);
}

template <typename Family>
bool Dcr<Family>::read_value(json::ValueIn& in, const json::Value& v, Dcr& out) {
  return json::read(in, v, out);
}

template <typename Family>
void Dcr<Family>::write(std::string& out, const Dcr& room) {
  json::write(out, room);
}

}  // namespace tamric::media_common
