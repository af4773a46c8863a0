/*
 * Builds the refusal text for a format version from its index.
 */
#include "data_science/version.h"

#include "error.h"

namespace tamric::data_science {

std::string unsupported_version_message(std::size_t index) {
  // Guards the array access: index 0 gives 'v4', 12 gives 'v16', 13 panics.
  if (index >= kVersionCount) panic("data science version index out of range");
  return "Data science data rooms of format version '" + std::string(kVersionTags[index]) +
         "' are not supported by this build";
}

}  // namespace tamric::data_science
