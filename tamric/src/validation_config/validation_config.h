// The validation rules of a table and of its columns, as data rooms carry
// them in their JSON.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/schema.h"
#include "validation_config/format_type.h"

namespace tamric::validation_config {

struct NumRowsValidationRule {
  std::optional<std::uint64_t> at_least;
  std::optional<std::uint64_t> at_most;
  bool operator==(const NumRowsValidationRule&) const = default;
};

constexpr auto json_schema(json::Tag<NumRowsValidationRule>) {
  return json::record("NumRowsValidationRule",
                      json::omittable_member("atLeast", &NumRowsValidationRule::at_least),
                      json::omittable_member("atMost", &NumRowsValidationRule::at_most));
}

struct NumericRangeRule {
  std::optional<double> greater_than_equals;
  std::optional<double> greater_than;
  std::optional<double> less_than;
  std::optional<double> less_than_equals;
  bool operator==(const NumericRangeRule&) const = default;
};

constexpr auto json_schema(json::Tag<NumericRangeRule>) {
  return json::record("NumericRangeRule",
                      json::optional_member("greaterThanEquals", &NumericRangeRule::greater_than_equals),
                      json::optional_member("greaterThan", &NumericRangeRule::greater_than),
                      json::optional_member("lessThan", &NumericRangeRule::less_than),
                      json::optional_member("lessThanEquals", &NumericRangeRule::less_than_equals));
}

// Column positions (from 0) whose combined values must not repeat.
struct ColumnTuple {
  std::vector<std::uint64_t> columns;
  bool operator==(const ColumnTuple&) const = default;
};

constexpr auto json_schema(json::Tag<ColumnTuple>) {
  return json::record("ColumnTuple", json::member("columns", &ColumnTuple::columns));
}

struct UniquenessValidationRule {
  std::vector<ColumnTuple> unique_keys;
  bool operator==(const UniquenessValidationRule&) const = default;
};

constexpr auto json_schema(json::Tag<UniquenessValidationRule>) {
  return json::record("UniquenessValidationRule", json::member("uniqueKeys", &UniquenessValidationRule::unique_keys));
}

struct ColumnValidationV0 {
  std::optional<std::string> name;
  FormatType format_type = FormatType::String;
  bool allow_null = false;
  std::optional<HashingAlgorithm> hash_with;
  std::optional<NumericRangeRule> in_range;
  bool operator==(const ColumnValidationV0&) const = default;
};

constexpr auto json_schema(json::Tag<ColumnValidationV0>) {
  return json::record("ColumnValidationV0",
                      json::omittable_member("name", &ColumnValidationV0::name),
                      json::member("formatType", &ColumnValidationV0::format_type),
                      json::member("allowNull", &ColumnValidationV0::allow_null),
                      json::omittable_member("hashWith", &ColumnValidationV0::hash_with),
                      json::omittable_member("inRange", &ColumnValidationV0::in_range));
}

struct TableValidationV0 {
  std::optional<bool> allow_empty;
  std::optional<UniquenessValidationRule> uniqueness;
  std::optional<NumRowsValidationRule> num_rows;
  bool operator==(const TableValidationV0&) const = default;
};

constexpr auto json_schema(json::Tag<TableValidationV0>) {
  return json::record("TableValidationV0",
                      json::omittable_member("allowEmpty", &TableValidationV0::allow_empty),
                      json::omittable_member("uniqueness", &TableValidationV0::uniqueness),
                      json::omittable_member("numRows", &TableValidationV0::num_rows));
}

}  // namespace tamric::validation_config
