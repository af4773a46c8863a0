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

// Quoted the way error texts show strings: the text-form escaping, which is
// also the one the debug form of every error uses.
std::string debug_quote(std::string_view text) { return proto::escaped_text(text); }

}  // namespace tamric::json
