/*
 * Serializes a table's column rules and table rules as one JSON object and wraps it in an envelope
 * that names version "v0".
 */
#include "data_science/v4/interim_helpers.h"

#include "json/json.h"

namespace tamric::data_science::v4::interim {

namespace {

struct ValidationConfigV0 {
  std::vector<validation_config::ColumnValidationV0> columns;
  validation_config::TableValidationV0 table;
};
constexpr auto json_schema(json::Tag<ValidationConfigV0>) {
  return json::record("ValidationConfigV0", json::member("columns", &ValidationConfigV0::columns),
                      json::member("table", &ValidationConfigV0::table));
}

}  // namespace

std::string validation_config_file(const std::vector<validation_config::ColumnValidationV0>& columns,
                                   const validation_config::TableValidationV0& table) {
  // The envelope is joined as plain text around the serialized struct, so the "}" added last
  // closes the outer object and not the config.
  return R"({"version":"v0","config":)" + json::to_string(ValidationConfigV0{columns, table}) + "}";
}

}  // namespace tamric::data_science::v4::interim
