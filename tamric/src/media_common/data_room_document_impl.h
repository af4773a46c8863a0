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

}  // namespace tamric::media_common
