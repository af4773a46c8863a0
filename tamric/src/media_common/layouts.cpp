/*
 * Builds the column rules and uniqueness rules of four tabular data sets as validation
 * configurations. Each public function lists its columns through `column` and, where rows must be
 * unique, names the key through `unique_by`. Keys refer to columns by position, so reordering a
 * column list means changing the numbers beside it. Nothing is shared between calls: a result
 * depends on the arguments alone.
 */
#include "media_common/layouts.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace tamric::media_common {

namespace {

using validation_config::ColumnTuple;
using validation_config::ColumnValidationV0;
using validation_config::TableValidationV0;
using validation_config::UniquenessValidationRule;

ColumnValidationV0 column(std::string_view name, FormatType format, bool allow_null) {
  ColumnValidationV0 c;
  c.name = std::string(name);
  c.format_type = format;
  c.allow_null = allow_null;
  return c;
}

// Makes one rule with a single tuple of zero-based positions. For users, {0, 1} lets a user_id
// repeat as long as its matching_id differs; for demographics, {0} allows each user_id once.
TableValidationV0 unique_by(std::initializer_list<std::uint64_t> positions) {
  TableValidationV0 table;
  table.uniqueness = UniquenessValidationRule{{ColumnTuple{positions}}};
  return table;
}

}  // namespace

// Only the presence of an algorithm counts, not which one it is.
FormatType effective_matching_id_format(FormatType format, const std::optional<HashingAlgorithm>& hashing) {
  return hashing ? FormatType::HashSha256Hex : format;
}

ValidationConfigV0 users_validation_config(FormatType matching_id_format,
                                           const std::optional<HashingAlgorithm>& hashing) {
  return ValidationConfigV0{
      {column("user_id", FormatType::String, false),
       column("matching_id", effective_matching_id_format(matching_id_format, hashing), false)},
      unique_by({0, 1})};
}

ValidationConfigV0 segments_validation_config() {
  return ValidationConfigV0{
      {column("user_id", FormatType::String, false), column("segment", FormatType::String, false)},
      unique_by({0, 1})};
}

ValidationConfigV0 demographics_validation_config() {
  return ValidationConfigV0{{column("user_id", FormatType::String, false), column("age", FormatType::String, true),
                             column("gender", FormatType::String, true)},
                            unique_by({0})};
}

ValidationConfigV0 audiences_validation_config(FormatType matching_id_format,
                                               const std::optional<HashingAlgorithm>& hashing, bool keyed) {
  return ValidationConfigV0{
      {column("matching_id", effective_matching_id_format(matching_id_format, hashing), false),
       column("audience_type", FormatType::String, false)},
      keyed ? unique_by({0, 1}) : TableValidationV0{}};
}

}  // namespace tamric::media_common
