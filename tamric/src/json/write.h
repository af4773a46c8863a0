// Compact JSON output: the string escaping shared by every writer.
#pragma once

#include <string>
#include <string_view>

namespace tamric::json {

// Appends the text between double quotes: \" \\ \b \f \n \r \t, other bytes
// below 0x20 as \u00xx (lower-case hex), everything else as it is.
void append_string(std::string& out, std::string_view text);

}  // namespace tamric::json
