// The data format of a column, shared by table leaves and synthetic data
// columns.
#pragma once

#include "json/schema.h"

namespace tamric::data_science {

enum class ColumnDataType { Integer, Float, String };

constexpr auto json_schema(json::Tag<ColumnDataType>) { return json::enumeration("integer", "float", "string"); }

struct ColumnDataFormat {
  bool is_nullable = false;
  ColumnDataType data_type = ColumnDataType::Integer;
  bool operator==(const ColumnDataFormat&) const = default;
};

constexpr auto json_schema(json::Tag<ColumnDataFormat>) {
  return json::record("ColumnDataFormat",
                      json::member("isNullable", &ColumnDataFormat::is_nullable),
                      json::member("dataType", &ColumnDataFormat::data_type));
}

}  // namespace tamric::data_science
