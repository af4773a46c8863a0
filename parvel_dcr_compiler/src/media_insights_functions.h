// The body of upgrade_media_insights_dcr_to_latest, which reads and writes
// the room itself around the family's upgrade, each step with its own prefix.
// The other media insights functions call their cores directly.
#pragma once

#include <string>

#include "error.h"
#include "errors.h"

namespace tamric::python::media_insights_functions {

// "Failed to decode input: " + the reader's debug form, "Failed to upgrade
// Media Insights DCR: "; the upgraded room in compact JSON.
Result<std::string, OsError> upgrade_media_insights_dcr_to_latest(const std::string& input);

}  // namespace tamric::python::media_insights_functions
