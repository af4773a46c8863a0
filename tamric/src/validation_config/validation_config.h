// The validation configuration of one table: what the validation program
// inside the enclave checks, column by column and for the table as a whole.
// Its written text is the file "validation_config" of the validation nodes,
// so every byte of the writer's output is part of the compiled room.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "json/json.h"
#include "validation_config/format_type.h"

namespace tamric::validation_config {

// Column positions read like u64 values, except that messages name the
// expected kind "usize".
bool read_column_positions(json::Reader& r, std::vector<std::uint64_t>& out);
bool read_column_positions_value(json::ValueIn& in, const json::Value& v, std::vector<std::uint64_t>& out);
void write_column_positions(std::string& out, const std::vector<std::uint64_t>& positions);

// One set of columns whose combined values must not repeat: their 0-based
// positions in the table's column order, not their names.
struct ColumnTuple {
  std::vector<std::uint64_t> columns;
  bool operator==(const ColumnTuple&) const = default;
};
constexpr auto json_schema(json::Tag<ColumnTuple>) {
  return json::record("ColumnTuple",
      json::member_with("columns", &ColumnTuple::columns,
                        json::custom<std::vector<std::uint64_t>>(read_column_positions, read_column_positions_value,
                                                                 write_column_positions)));
}

struct UniquenessValidationRule {
  std::vector<ColumnTuple> unique_keys;
  bool operator==(const UniquenessValidationRule&) const = default;
};
constexpr auto json_schema(json::Tag<UniquenessValidationRule>) {
  return json::record("UniquenessValidationRule",
      json::member("uniqueKeys", &UniquenessValidationRule::unique_keys));
}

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

// Every bound is independent; an absent one is written as null.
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

// The validation scripts test whether "uniqueness" is there at all, so
// absent rules are left out rather than written as null.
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

// Only ever written: the validation program reads it, nothing of ours does.
struct ValidationConfigV0 {
  std::vector<ColumnValidationV0> columns;
  std::optional<TableValidationV0> table;
  bool operator==(const ValidationConfigV0&) const = default;
};
constexpr auto json_schema(json::Tag<ValidationConfigV0>) {
  return json::record("ValidationConfigV0",
      json::member("columns", &ValidationConfigV0::columns),
      json::omittable_member("table", &ValidationConfigV0::table));
}

// The versioned configuration; one version so far.
struct ValidationConfig {
  std::variant<ValidationConfigV0> value;
  bool operator==(const ValidationConfig&) const = default;

  // The bytes of the file "validation_config":
  // {"version":"v0","config":{...}}. Writing cannot fail.
  std::string to_json() const;
  // The same bytes for a version "v0" configuration held elsewhere.
  static std::string to_json(const ValidationConfigV0& config);
  // Those bytes appended to out.
  static void append_json(std::string& out, const ValidationConfigV0& config);
};

}  // namespace tamric::validation_config
