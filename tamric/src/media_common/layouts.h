// The table layouts of the standard media and data lab data sets, as the
// validation configurations their validation nodes check.
#pragma once

#include <optional>

#include "validation_config/format_type.h"
#include "validation_config/validation_config.h"

namespace tamric::media_common {

using validation_config::FormatType;
using validation_config::HashingAlgorithm;
using validation_config::ValidationConfigV0;

// Hashed matching ids are SHA-256 hex digests whatever format the room
// names; unhashed ones keep the room's format.
FormatType effective_matching_id_format(FormatType format, const std::optional<HashingAlgorithm>& hashing);

// user_id, matching_id; unique per pair.
ValidationConfigV0 users_validation_config(FormatType matching_id_format,
                                           const std::optional<HashingAlgorithm>& hashing);
// user_id, segment; unique per pair.
ValidationConfigV0 segments_validation_config();
// user_id, age, gender (the last two nullable); one row per user.
ValidationConfigV0 demographics_validation_config();
// matching_id, audience_type; `keyed` makes the pair unique, otherwise the
// table rules are present but empty.
ValidationConfigV0 audiences_validation_config(FormatType matching_id_format,
                                               const std::optional<HashingAlgorithm>& hashing, bool keyed);

}  // namespace tamric::media_common
