/*
 * Checks names by plain comparison and character search, reporting a refusal as an error that
 * quotes the name.
 */
#include "data_science/shared/file_name.h"

#include <string>

namespace tamric::data_science::shared {

Status check_file_name(std::string_view name) {
  const bool unusable = name.empty() || name == "." || name == ".." ||
                        name.find('/') != std::string_view::npos ||
                        name.find('\0') != std::string_view::npos;
  if (unusable) {
    return fail("Invalid name '" + std::string(name) + "': it cannot be used as a file name");
  }
  return Unit{};
}

Status check_file_name_prefix(std::string_view name) {
  if (name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos) {
    // Reached only with a "/" or NUL in the name, so this call fails and supplies the shared
    // message; ".." passes here.
    return check_file_name(name);
  }
  return Unit{};
}

}  // namespace tamric::data_science::shared
