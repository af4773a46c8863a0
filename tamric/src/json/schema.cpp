/*
 * Builds the wording that error messages use for what was expected, from lists of names and from
 * element counts.
 */
#include "json/schema.h"

namespace tamric::json {

std::string expected_names(const std::string_view* names, std::size_t count) {
  auto quoted = [](std::string_view n) { return "`" + std::string(n) + "`"; };
  if (count == 0) return "there are no variants";
  if (count == 1) return quoted(names[0]);
  if (count == 2) return quoted(names[0]) + " or " + quoted(names[1]);
  std::string out = "one of ";
  // Reached only with three or more names, which are separated by commas alone, without a final
  // "or".
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out += ", ";
    out += quoted(names[i]);
  }
  return out;
}

std::string with_element_count(std::string expecting, std::size_t count) {
  expecting += " with " + std::to_string(count);
  expecting += count == 1 ? " element" : " elements";
  return expecting;
}

}  // namespace tamric::json
