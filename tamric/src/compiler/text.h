// Joining texts into a new string with one allocation (`a + "suffix"` copies
// its left side, then grows it for the right one).
#pragma once

#include <string>
#include <string_view>

namespace tamric::compiler {

inline std::string concat(std::string_view a, std::string_view b) {
  std::string out;
  out.reserve(a.size() + b.size());
  out.append(a);
  out.append(b);
  return out;
}

}  // namespace tamric::compiler
