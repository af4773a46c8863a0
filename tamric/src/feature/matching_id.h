// The two flags that describe a matching id (its format and its hashing),
// and the fixed requirements of lookalike rooms of format v0 to v2, which
// are made of them. Data lab and
// media room creation fill what a new lab provides or a new room consumes
// with these flags.
#pragma once

#include <optional>

#include "error.h"
#include "feature/requirements.h"
#include "validation_config/format_type.h"

namespace tamric::feature {

// "MATCHING_DATA_USER_ID_FORMAT" with the format's name as its property.
Result<RequirementFlag> matching_id_format_requirement(validation_config::FormatType format);

// "MATCHING_DATA_USER_ID_HASHING_ALGORITHM": "SHA256_HEX" when hashed,
// "UNHASHED" otherwise.
RequirementFlag matching_id_hashing_requirement(const std::optional<validation_config::HashingAlgorithm>& hashing);

// Optional demographics and embeddings, required matching and segments data
// sets, then the format flag and the hashing flag.
Result<Requirements> legacy_lookalike_requirements(validation_config::FormatType format,
                                                   const std::optional<validation_config::HashingAlgorithm>& hashing);

}  // namespace tamric::feature
