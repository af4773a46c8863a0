// Creating a lookalike media room from its creation request.
#pragma once

#include <string>

#include "error.h"
#include "lookalike_media/compiler/document.h"

namespace tamric::lookalike_media::compiler {

// A CreateLookalikeMediaDcr text -> the new room's JSON.
Result<std::string> create_lookalike_media_data_room_serialized(const std::string& input);

// Formats v0 to v2: the room is the request's record, unchanged. Format v3:
// the payload's switches become the feature flags, the matching id settings
// part of the consumed requirements, the rest the compute payload of the
// payload's compute version, with the default rate limits. Fails only where
// the matching-id format flag does.
Result<LookalikeMediaDcr> create_dcr(CreateLookalikeMediaDcr request);

}  // namespace tamric::lookalike_media::compiler
