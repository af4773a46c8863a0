// Hex and base64 decoding of arbitrary text: a value or an error, and a
// decoded value always re-encodes to text that decodes to the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "codec/base64.h"
#include "codec/hex.h"
#include "driver/target.h"
#include "error.h"

namespace codec_fuzz {

TAMRIC_FUZZ_TARGET(codec_fuzz) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto hex = tamric::codec::hex_decode(text); hex.has_value()) {
    auto again = tamric::codec::hex_decode(tamric::codec::hex_encode(*hex));
    if (!again.has_value() || *again != *hex) tamric::panic("hex round trip");
  }
  if (auto b64 = tamric::codec::base64_decode(text); b64.has_value()) {
    auto again = tamric::codec::base64_decode(tamric::codec::base64_encode(*b64));
    if (!again.has_value() || *again != *b64) tamric::panic("base64 round trip");
  }
  return 0;
}

}  // namespace codec_fuzz
