// What a media insights v0 or AB media v0/v1 room consumes from a data lab:
// optional demographics, embeddings and segments data sets and multiple
// matching ids; required, as one "and", the matching data, the segments when
// insights are on, segments or embeddings when lookalike audiences are on,
// and the two matching-id flags.
#pragma once

#include <optional>

#include "error.h"
#include "media_common/consumer_requirements.h"
#include "validation_config/format_type.h"

namespace tamric::media_common {

// The format flag takes `matching_id_format` as given, also when hashing is
// set. Fails only where that flag does.
Result<media_common::ConsumerRequirements> consumed_data_requirements(
    bool insights, bool lookalike, validation_config::FormatType matching_id_format,
    const std::optional<validation_config::HashingAlgorithm>& hash_matching_id_with);

}  // namespace tamric::media_common
