// What a lookalike room needs from a data lab, whatever its format.
#pragma once

#include "error.h"
#include "feature/requirements.h"
#include "lookalike_media/compiler/document.h"

namespace tamric::lookalike_media::compiler {

// What a lookalike room needs from a data lab: a v3 room's stored
// "consumes" as it stands; for formats v0 to v2 the legacy requirements of
// the record's matching id format and hashing.
Result<feature::Requirements> lookalike_media_dcr_requirements(const LookalikeMediaDcr& room);

}  // namespace tamric::lookalike_media::compiler
