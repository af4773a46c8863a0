#include "ab_media/data_room/create_request.h"

#include <utility>

namespace tamric::ab_media {

json::Result<CreateAbMedia> CreateAbMedia::from_json(std::string_view text) {
  auto request = json::from_str<CreateAbMedia>(text);
  // Every union inside a request is read from its own record or value, so the
  // message can only come from the top-level tag.
  if (!request.has_value()) return json::without_position_for_bare_tag(std::move(request).error());
  return request;
}

std::string CreateAbMedia::to_json() const { return json::to_string(*this); }

}  // namespace tamric::ab_media
