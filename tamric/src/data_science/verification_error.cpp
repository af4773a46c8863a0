/*
 * Renders a verification failure as text, prefixing compile errors and returning plain messages
 * unchanged.
 */
#include "data_science/verification_error.h"

namespace tamric::data_science {

std::string VerificationError::text() const {
  if (const auto* compile_error = std::get_if<CompileError>(&value)) {
    return "encoding to encoded type failed: " + compile_error->message;
  }
  return std::get<std::string>(value);
}

}  // namespace tamric::data_science
