// The failure of the two data science verify operations: a recompilation
// that failed, or a plain message (decoding failures, a version mismatch, the
// "Expected: ... but got: ..." difference).
#pragma once

#include <string>
#include <variant>

#include "error.h"

namespace tamric::data_science {

struct VerificationError {
  // Compile, then Message.
  std::variant<CompileError, std::string> value;

  static VerificationError compile(CompileError error) { return {std::move(error)}; }
  static VerificationError message(std::string text) {
    return {std::variant<CompileError, std::string>(std::in_place_index<1>, std::move(text))};
  }
  bool is_compile() const { return value.index() == 0; }

  // "encoding to encoded type failed: " + the compile error's message, or the
  // message itself: the text the Python functions show after their prefix.
  std::string text() const;
  bool operator==(const VerificationError&) const = default;
};

}  // namespace tamric::data_science
