/*
 * Reads a creation request from JSON text; a failed read passes its error through
 * json::without_position_for_bare_tag, a good one returns unchanged.
 */
#include "data_lab/create_request.h"

#include <utility>

#include "data_lab/document.h"
#include "json/json.h"

namespace tamric::data_lab {

json::Result<CreateDataLabCompute> CreateDataLabCompute::from_json(std::string_view text) {
  auto request = json::from_str<CreateDataLabCompute>(text);
  if (!request.has_value()) return json::without_position_for_bare_tag(std::move(request).error());
  return request;
}

}  // namespace tamric::data_lab
