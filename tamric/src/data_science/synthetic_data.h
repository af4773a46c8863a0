// The payload of the "syntheticData" computation kind.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data_science/column_data_format.h"
#include "json/schema.h"

namespace tamric::data_science {

// The declaration order is the number the worker configuration carries.
enum class MaskType {
  // Numbering starts at 0, so GenericString is 0 and Iban is 10. A kind inserted in the middle
  // would shift the number of each one after it.
  GenericString,
  GenericNumber,
  Name,
  Address,
  Postcode,
  PhoneNumber,
  SocialSecurityNumber,
  Email,
  Date,
  Timestamp,
  Iban,
};

constexpr auto json_schema(json::Tag<MaskType>) {
  // Position alone ties a name to its enumerator, so both lists must keep the same order and
  // length: "postcode" is fifth here, as Postcode (value 4) is above.
  return json::enumeration("genericString", "genericNumber", "name", "address", "postcode", "phoneNumber",
                           "socialSecurityNumber", "email", "date", "timestamp", "iban");
}

struct SyntheticNodeColumn {
  std::int32_t index = 0;
  // An absent name and an empty one are different values and compare unequal.
  std::optional<std::string> name;
  // Independent of mask_type, which holds a value either way: two unmasked columns that differ
  // only in mask_type are still unequal.
  bool should_mask_column = false;
  ColumnDataFormat data_format;
  // Required even for a column that is not masked.
  MaskType mask_type = MaskType::GenericString;
  bool operator==(const SyntheticNodeColumn&) const = default;
};

constexpr auto json_schema(json::Tag<SyntheticNodeColumn>) {
  using C = SyntheticNodeColumn;
  return json::record("SyntheticNodeColumn",
                      json::member("index", &C::index),
                      json::optional_member("name", &C::name),
                      json::member("shouldMaskColumn", &C::should_mask_column),
                      json::member("dataFormat", &C::data_format),
                      json::member("maskType", &C::mask_type));
}

struct SyntheticDataComputationNode {
  std::string static_content_specification_id;
  std::string synth_specification_id;
  // Compared in order, so the same columns listed in another order make the nodes unequal.
  std::vector<SyntheticNodeColumn> columns;
  // A single string, where the SQL payloads hold a list of table mappings.
  std::string dependency;
  bool output_original_data_statistics = false;
  // Always finite: the reader refuses a number beyond single precision,
  // which could not be written back.
  float epsilon = 0.0f;
  bool enable_logs_on_error = false;
  bool enable_logs_on_success = false;
  // Compares epsilon exactly, with no tolerance. A finite value equals its own copy, which a NaN
  // would not.
  bool operator==(const SyntheticDataComputationNode&) const = default;
};

constexpr auto json_schema(json::Tag<SyntheticDataComputationNode>) {
  using N = SyntheticDataComputationNode;
  // Only the strings are the JSON names; a C++ field can be renamed without changing the document
  // as long as its string stays.
  return json::record("SyntheticDataComputationNode",
                      json::member("staticContentSpecificationId", &N::static_content_specification_id),
                      json::member("synthSpecificationId", &N::synth_specification_id),
                      json::member("columns", &N::columns),
                      json::member("dependency", &N::dependency),
                      json::member("outputOriginalDataStatistics", &N::output_original_data_statistics),
                      json::member("epsilon", &N::epsilon),
                      json::member("enableLogsOnError", &N::enable_logs_on_error),
                      json::member("enableLogsOnSuccess", &N::enable_logs_on_success));
}

// Read and written by functions compiled once, in computation_json.cpp.
TAMRIC_JSON_COMPILED_ONCE(SyntheticDataComputationNode);

}  // namespace tamric::data_science
