#include "json/error.h"

#include "proto/text_escape.h"

namespace tamric::json {

std::string Error::display() const {
  if (!has_position) return message;
  return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

std::string Error::debug() const {
  return "Error(" + debug_quote(message) + ", line: " + std::to_string(line) +
         ", column: " + std::to_string(column) + ")";
}

Error without_position_for_bare_tag(Error error) {
  if (error.message == "invalid type: unit variant, expected newtype variant") {
    error.has_position = false;
    error.line = 0;
    error.column = 0;
  }
  return error;
}

// Quoted the way error texts show strings: the text-form escaping, which is
// also the one the debug form of every error uses.
std::string debug_quote(std::string_view text) { return proto::escaped_text(text); }

}  // namespace tamric::json
