/*
 * Builds the flags that state a matching id's format and hashing, and combines them with fixed
 * data set flags into the legacy lookalike requirements. Only the format step can fail, and its
 * error is passed on unchanged.
 */
#include "feature/matching_id.h"

namespace tamric::feature {

Result<RequirementFlag> matching_id_format_requirement(validation_config::FormatType format) {
  // The name comes from the format's JSON form, so the flag's text stays equal to what that form
  // writes.
  const json::Value value = validation_config::to_json_value(format);
  if (!value.is_string()) {
    // Every format has a name, so this stays unreachable unless a format
    // without one is ever added.
    return CompileError{"Cannot convert format type '" + validation_config::to_json_string(format) +
                        "' to a string value"};
  }
  return RequirementFlag::property("MATCHING_DATA_USER_ID_FORMAT", value.as_string());
}

// Only the presence of an algorithm is tested, so whichever one is set yields "SHA256_HEX".
RequirementFlag matching_id_hashing_requirement(const std::optional<validation_config::HashingAlgorithm>& hashing) {
  return RequirementFlag::property("MATCHING_DATA_USER_ID_HASHING_ALGORITHM",
                                   hashing.has_value() ? "SHA256_HEX" : "UNHASHED");
}

Result<Requirements> legacy_lookalike_requirements(validation_config::FormatType format,
                                                   const std::optional<validation_config::HashingAlgorithm>& hashing) {
  auto format_flag = matching_id_format_requirement(format);
  // Returned before any list is filled, so callers never get partial requirements.
  if (!format_flag.has_value()) return format_flag.error();
  Requirements requirements;
  requirements.optional = {RequirementFlag::dataset("DEMOGRAPHICS_DATA"), RequirementFlag::dataset("EMBEDDINGS_DATA")};
  requirements.required = {RequirementFlag::dataset("MATCHING_DATA"), RequirementFlag::dataset("SEGMENTS_DATA"),
                           std::move(*format_flag), matching_id_hashing_requirement(hashing)};
  return requirements;
}

}  // namespace tamric::feature
