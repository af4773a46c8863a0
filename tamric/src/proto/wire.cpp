/*
 * Gives wire types their names for decode errors and checks text bytes for strict UTF-8, taking
 * the lead-byte rules from the codec.
 */
#include "proto/wire.h"

#include <cstring>

#include "codec/utf8.h"

namespace tamric::proto {

const char* wire_type_name(WireType type) {
  switch (type) {
    case WireType::Varint: return "Varint";
    case WireType::SixtyFourBit: return "SixtyFourBit";
    case WireType::LengthDelimited: return "LengthDelimited";
    case WireType::StartGroup: return "StartGroup";
    case WireType::EndGroup: return "EndGroup";
    case WireType::ThirtyTwoBit: return "ThirtyTwoBit";
  }
  // Reached by a value cast from outside the enumerators, such as 6 or 7, which also fit a key's
  // three type bits.
  return "?";
}

bool is_utf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    // Most texts are ASCII: check eight bytes at a time.
    if (end - p >= 8) {
      std::uint64_t chunk;
      std::memcpy(&chunk, p, 8);
      // A byte is ASCII exactly when its top bit is clear, so the mask works in either byte order.
      if ((chunk & 0x8080808080808080ULL) == 0) {
        p += 8;
        continue;
      }
    }
    unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    const codec::utf8::Lead lead = codec::utf8::lead(c);
    const std::size_t need = lead.following;
    if (need == 0) return false;
    // The lead byte counts too: with need 2, three bytes must remain, or p[2] would lie past the
    // end.
    if (static_cast<std::size_t>(end - p) <= need) return false;
    if (p[1] < lead.second_min || p[1] > lead.second_max) return false;
    for (std::size_t i = 2; i <= need; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
    }
    p += need + 1;
  }
  return true;
}

}  // namespace tamric::proto
