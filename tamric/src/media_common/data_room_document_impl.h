// The readers and the writer of the media room document, for the one .cpp of
// a family that instantiates them:
//
//   #include "media_common/data_room_document_impl.h"
//   template struct tamric::media_common::Dcr<MediaInsightsFamily>;
#pragma once

#include "media_common/data_room_document.h"

namespace tamric::media_common {

template <typename Family>
json::Result<Dcr<Family>> Dcr<Family>::from_json(std::string_view text) {
  return json::from_str<Dcr<Family>>(text);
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
