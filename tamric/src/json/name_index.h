// Finding a name among a schema's names (record members, union tags,
// enumeration names) with one hash and, as a rule, one comparison, instead of
// comparing it with each name in turn. The table is built when the schema is
// made, which for the constexpr schemas is at compile time.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace tamric::json {

namespace detail {

// A cheap hash of the length and the first, middle and last bytes: schema
// names are short and mostly differ in one of them (collisions only cost a
// further comparison).
constexpr std::uint32_t name_hash(std::string_view s) {
  std::uint32_t h = static_cast<std::uint32_t>(s.size()) * 0x9E3779B9u;
  if (!s.empty()) {
    h ^= static_cast<std::uint32_t>(static_cast<unsigned char>(s[0])) * 0x85EBCA6Bu;
    h ^= static_cast<std::uint32_t>(static_cast<unsigned char>(s[s.size() / 2])) * 0xC2B2AE35u;
    h ^= static_cast<std::uint32_t>(static_cast<unsigned char>(s[s.size() - 1])) * 0x27D4EB2Fu;
  }
  return h ^ (h >> 15);
}

inline std::uint64_t load8(const char* p) {
  std::uint64_t x;
  std::memcpy(&x, p, 8);
  return x;
}
inline std::uint32_t load4(const char* p) {
  std::uint32_t x;
  std::memcpy(&x, p, 4);
  return x;
}

// Whether two names are equal; short ones with two overlapping loads.
inline bool same_name(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  const char* x = a.data();
  const char* y = b.data();
  if (n >= 8) {
    if (n > 16) return std::memcmp(x, y, n) == 0;
    return load8(x) == load8(y) && load8(x + n - 8) == load8(y + n - 8);
  }
  if (n >= 4) return load4(x) == load4(y) && load4(x + n - 4) == load4(y + n - 4);
  for (std::size_t i = 0; i < n; ++i) {
    if (x[i] != y[i]) return false;
  }
  return true;
}

}  // namespace detail

// Open addressing over at least twice as many slots as names, so that a
// probe always meets an empty slot; each slot holds a name's index + 1.
// Among equal names the first one is found (it lies earlier on the probe
// path of each of them).
template <std::size_t N>
class NameIndex {
 public:
  constexpr NameIndex() = default;
  constexpr explicit NameIndex(const std::array<std::string_view, N>& names) {
    for (std::size_t i = 0; i < N; ++i) {
      std::size_t s = detail::name_hash(names[i]) & kMask;
      while (slots_[s] != 0) s = (s + 1) & kMask;
      slots_[s] = static_cast<Slot>(i + 1);
    }
  }

  // The index of the first of `names` (those the index was built from)
  // equal to `key`, or N.
  std::size_t find(const std::array<std::string_view, N>& names, std::string_view key) const {
    for (std::size_t s = detail::name_hash(key) & kMask;; s = (s + 1) & kMask) {
      const std::size_t slot = slots_[s];
      if (slot == 0) return N;
      if (detail::same_name(names[slot - 1], key)) return slot - 1;
    }
  }

 private:
  using Slot = std::conditional_t<(N < 255), std::uint8_t, std::uint16_t>;
  static constexpr std::size_t kSlots = std::bit_ceil(std::max<std::size_t>(2 * N, 1));
  static constexpr std::size_t kMask = kSlots - 1;
  std::array<Slot, kSlots> slots_{};
};

}  // namespace tamric::json
