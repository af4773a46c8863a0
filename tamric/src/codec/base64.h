// Base64 with the standard alphabet.
#pragma once

#include <string>
#include <string_view>

#include "error.h"

namespace tamric::codec {

// Encodes with "=" padding.
std::string base64_encode(std::string_view bytes);

// Decodes text with or without its final padding. Errors:
// "Invalid byte B, offset N." (a byte outside the alphabet, or "=" anywhere
// but the final padding), "Encoded text cannot have a 6-bit remainder.",
// "Invalid last symbol B, offset N." (a last symbol with bits that don't fit).
Result<std::string> base64_decode(std::string_view text);

}  // namespace tamric::codec
