// The body of upgrade_ab_media_dcr_to_latest, which reads and writes the room
// itself around the family's upgrade, each step with its own prefix. The
// other AB media room functions call their cores directly.
#pragma once

#include <string>

#include "error.h"
#include "errors.h"

namespace tamric::python::ab_media_functions {

// "Failed to decode input: " + the reader's debug form, "Failed to upgrade
// Audience Builder DCR: "; the upgraded room in compact JSON.
Result<std::string, OsError> upgrade_ab_media_dcr_to_latest(const std::string& input);

}  // namespace tamric::python::ab_media_functions
