// Field kinds: how one value of a kind is sized, written and read. A kind is
// an empty type; the tables name it, the generic codec calls it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "proto/reader.h"
#include "proto/wire.h"

namespace tamric::proto {

namespace detail {
// Defined by the generic codec (codec.h) for every message with a table.
template <typename M>
std::size_t body_size(const M& message);
template <typename M>
char* write_body_back(char* end, const M& message);
template <typename M>
bool merge_embedded(Reader& reader, M& message, int budget);
}  // namespace detail

namespace kind {

// Length-delimited text, checked for UTF-8 when read.
struct Text {
  using value_type = std::string;
  static constexpr WireType wire = WireType::LengthDelimited;
  static constexpr const char* proto_type = "string";
  static bool is_default(const std::string& v) { return v.empty(); }
  static std::size_t size(const std::string& v) { return varint_size(v.size()) + v.size(); }
  static char* write(char* out, const std::string& v) {
    out = write_varint(out, v.size());
    if (!v.empty()) std::memcpy(out, v.data(), v.size());
    return out + v.size();
  }
  // Checked in the input, then copied once into the field.
  static bool read(Reader& r, std::string& v, int /*budget*/) {
    std::size_t n = 0;
    if (!r.length(n)) return false;
    const std::string_view bytes(r.take(n), n);
    if (!is_utf8(bytes)) return r.fail("invalid string value: data is not UTF-8 encoded");
    assign(v, bytes);
    return true;
  }
  // A field read for the first time is built from the input; one read again
  // (last wins) reuses its buffer.
  static void assign(std::string& v, std::string_view bytes) {
    if (v.empty()) {
      v = std::string(bytes);
    } else {
      v.assign(bytes);
    }
  }
};

// Length-delimited arbitrary bytes (held in a std::string).
struct Bytes {
  using value_type = std::string;
  static constexpr WireType wire = WireType::LengthDelimited;
  static constexpr const char* proto_type = "bytes";
  static bool is_default(const std::string& v) { return v.empty(); }
  static std::size_t size(const std::string& v) { return Text::size(v); }
  static char* write(char* out, const std::string& v) { return Text::write(out, v); }
  static bool read(Reader& r, std::string& v, int /*budget*/) {
    std::size_t n = 0;
    if (!r.length(n)) return false;
    Text::assign(v, std::string_view(r.take(n), n));
    return true;
  }
};

// Varint kinds: Self supplies to_wire (the 64-bit varint value) and
// from_wire (what a decoded varint becomes).
template <typename Self, typename T>
struct VarintKind {
  using value_type = T;
  static constexpr WireType wire = WireType::Varint;
  static bool is_default(const T& v) { return v == T{}; }
  static std::size_t size(const T& v) { return varint_size(Self::to_wire(v)); }
  static char* write(char* out, const T& v) { return write_varint(out, Self::to_wire(v)); }
  static bool read(Reader& r, T& v, int /*budget*/) {
    std::uint64_t w;
    if (!r.varint(w)) return false;
    v = Self::from_wire(w);
    return true;
  }
};

struct Bool : VarintKind<Bool, bool> {
  static constexpr const char* proto_type = "bool";
  static std::uint64_t to_wire(bool v) { return v ? 1 : 0; }
  static bool from_wire(std::uint64_t w) { return w != 0; }
};
struct Uint32 : VarintKind<Uint32, std::uint32_t> {
  static constexpr const char* proto_type = "uint32";
  static std::uint64_t to_wire(std::uint32_t v) { return v; }
  static std::uint32_t from_wire(std::uint64_t w) { return static_cast<std::uint32_t>(w); }
};
struct Uint64 : VarintKind<Uint64, std::uint64_t> {
  static constexpr const char* proto_type = "uint64";
  static std::uint64_t to_wire(std::uint64_t v) { return v; }
  static std::uint64_t from_wire(std::uint64_t w) { return w; }
};
// Negative values are sign-extended to 64 bits and so take ten bytes.
struct Int32 : VarintKind<Int32, std::int32_t> {
  static constexpr const char* proto_type = "int32";
  static std::uint64_t to_wire(std::int32_t v) { return static_cast<std::uint64_t>(static_cast<std::int64_t>(v)); }
  static std::int32_t from_wire(std::uint64_t w) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(w)); }
};
struct Int64 : VarintKind<Int64, std::int64_t> {
  static constexpr const char* proto_type = "int64";
  static std::uint64_t to_wire(std::int64_t v) { return static_cast<std::uint64_t>(v); }
  static std::int64_t from_wire(std::uint64_t w) { return static_cast<std::int64_t>(w); }
};
struct Sint32 : VarintKind<Sint32, std::int32_t> {
  static constexpr const char* proto_type = "sint32";
  static std::uint64_t to_wire(std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    return (u << 1) ^ static_cast<std::uint32_t>(-static_cast<std::int32_t>(u >> 31));
  }
  static std::int32_t from_wire(std::uint64_t w) {
    auto u = static_cast<std::uint32_t>(w);
    return static_cast<std::int32_t>((u >> 1) ^ (0U - (u & 1)));
  }
};
struct Sint64 : VarintKind<Sint64, std::int64_t> {
  static constexpr const char* proto_type = "sint64";
  static std::uint64_t to_wire(std::int64_t v) {
    auto u = static_cast<std::uint64_t>(v);
    return (u << 1) ^ (0ULL - (u >> 63));
  }
  static std::int64_t from_wire(std::uint64_t w) { return static_cast<std::int64_t>((w >> 1) ^ (0ULL - (w & 1))); }
};

// An enumeration is an `enum class E : std::int32_t`; numbers without a name
// are kept as they are.
template <typename E>
struct Enum : VarintKind<Enum<E>, E> {
  static_assert(std::is_enum_v<E> && sizeof(E) == 4, "enumerations are 32-bit enum types");
  static constexpr const char* proto_type = "enum";
  static std::uint64_t to_wire(E v) { return Int32::to_wire(static_cast<std::int32_t>(v)); }
  static E from_wire(std::uint64_t w) { return static_cast<E>(Int32::from_wire(w)); }
};

// Fixed-width kinds, little-endian.
template <typename Self, typename T, typename Raw>
struct FixedKind {
  using value_type = T;
  static constexpr WireType wire = sizeof(Raw) == 4 ? WireType::ThirtyTwoBit : WireType::SixtyFourBit;
  // Zero of either sign is the default; a NaN is not.
  static bool is_default(const T& v) { return v == T{}; }
  static std::size_t size(const T&) { return sizeof(Raw); }
  static char* write(char* out, const T& v) {
    auto raw = std::bit_cast<Raw>(v);
    for (std::size_t i = 0; i < sizeof(Raw); ++i) out[i] = static_cast<char>(raw >> (8 * i));
    return out + sizeof(Raw);
  }
  static bool read(Reader& r, T& v, int /*budget*/) {
    Raw raw;
    if constexpr (sizeof(Raw) == 4) {
      if (!r.fixed32(raw)) return false;
    } else {
      if (!r.fixed64(raw)) return false;
    }
    v = std::bit_cast<T>(raw);
    return true;
  }
};

struct Fixed32 : FixedKind<Fixed32, std::uint32_t, std::uint32_t> {
  static constexpr const char* proto_type = "fixed32";
};
struct Sfixed32 : FixedKind<Sfixed32, std::int32_t, std::uint32_t> {
  static constexpr const char* proto_type = "sfixed32";
};
struct Float : FixedKind<Float, float, std::uint32_t> {
  static constexpr const char* proto_type = "float";
};
struct Fixed64 : FixedKind<Fixed64, std::uint64_t, std::uint64_t> {
  static constexpr const char* proto_type = "fixed64";
};
struct Sfixed64 : FixedKind<Sfixed64, std::int64_t, std::uint64_t> {
  static constexpr const char* proto_type = "sfixed64";
};
struct Double : FixedKind<Double, double, std::uint64_t> {
  static constexpr const char* proto_type = "double";
};

// An embedded message with a table of its own.
template <typename M>
struct Message {
  using value_type = M;
  static constexpr WireType wire = WireType::LengthDelimited;
  static constexpr const char* proto_type = "message";
  // Only map values ask: a value with all fields default is left out there.
  static bool is_default(const M& v) { return v == M{}; }
  static std::size_t size(const M& v) {
    std::size_t body = detail::body_size(v);
    return varint_size(body) + body;
  }
  // Written back to front (codec.h): the body, then its length before it.
  static char* write_back(char* end, const M& v) {
    char* begin = detail::write_body_back(end, v);
    return write_varint_back(begin, static_cast<std::size_t>(end - begin));
  }
  static bool read(Reader& r, M& v, int budget) { return detail::merge_embedded(r, v, budget); }
};

}  // namespace kind
}  // namespace tamric::proto
