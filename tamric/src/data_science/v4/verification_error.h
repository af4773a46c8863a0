// Interim: the failure of a verification until the family's own type lands.
#pragma once

#include <string>
#include <variant>

#include "error.h"

namespace tamric::data_science::v4 {

struct VerificationError {
  // A recompilation that failed, or a mismatch text.
  std::variant<CompileError, std::string> value;
};

}  // namespace tamric::data_science::v4
