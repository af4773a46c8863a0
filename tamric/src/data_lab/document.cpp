/*
 * Carries data lab documents and their compute parts between JSON and the typed records, following
 * the schemas in document.h.
 */
#include "data_lab/document.h"

#include <utility>

#include "json/json.h"

namespace tamric::data_lab {

// Both types marked TAMRIC_JSON_COMPILED_ONCE in document.h have their counterpart here.
TAMRIC_JSON_COMPILE(DataLabCompute);
TAMRIC_JSON_COMPILE(DataLab);

json::Result<DataLabCompute> DataLabCompute::from_json(const json::Value& value) {
  return json::from_value<DataLabCompute>(value);
}

std::string DataLabCompute::to_json() const { return json::to_string(*this); }

json::Result<DataLab> DataLab::from_json(std::string_view text) {
  auto document = json::from_str<DataLab>(text);
  if (!document.has_value()) return json::without_position_for_bare_tag(std::move(document).error());
  return document;
}

std::string DataLab::to_json() const { return json::to_string(*this); }

}  // namespace tamric::data_lab
