// The two flags that describe a matching id (its format and its hashing),
// the fixed requirements of lookalike rooms of format v0 to v2, which are
// made of them, and the requirements of any lookalike room. Data lab and
// media room creation fill what a new lab provides or a new room consumes
// with these flags.
#pragma once

#include <optional>

#include "error.h"
#include "feature/requirements.h"
#include "validation_config/format_type.h"

namespace tamric::lookalike_media {
struct LookalikeMediaDcr;
}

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

// What a lookalike room needs from a data lab: a v3 room's stored
// "consumes" as it stands; for formats v0 to v2 the legacy requirements of
// the record's matching id format and hashing.
Result<Requirements> lookalike_media_dcr_requirements(const lookalike_media::LookalikeMediaDcr& room);

}  // namespace tamric::feature
