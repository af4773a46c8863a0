// The JSON layer's entry points and the generic readers and writer that run
// over schemas (schema.h):
//
//   json::Result<T> json::from_str<T>(text)    whole document, positions in errors
//   json::Result<T> json::from_value<T>(value) an already parsed value
//   std::string     json::to_string(value)     compact output
//
// Built in: bool, std::string, (u)int8..64, float (f32), double (f64),
// std::optional<T>, std::vector<T>, std::map<std::string, T>, json::Value;
// everything else through its schema (schema.h).
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "json/codec.h"
#include "json/internally_tagged.h"
#include "json/record.h"
#include "json/union.h"

namespace tamric::json {

// --- entry points ----------------------------------------------------------------------

// Reads a whole document: one value of T, then only whitespace.
template <typename T>
Result<T> from_str(std::string_view text) {
  Reader r(text);
  T value{};
  if (!read(r, value) || !r.finish()) return r.take_error();
  return value;
}

// Reads T from an already parsed value (messages without position).
template <typename T>
Result<T> from_value(const Value& v) {
  ValueIn in;
  T value{};
  if (!read(in, v, value)) return std::move(in.error);
  return value;
}

// The output is reserved at the size last written for T, with a little
// room: texts of one type are usually of a size, and one allocation then
// replaces the string's repeated growth (each a copy of all written so far).
template <typename T>
std::string to_string(const T& value) {
  static std::atomic<std::size_t> last_size{0};
  std::string out;
  const std::size_t estimate = last_size.load(std::memory_order_relaxed);
  if (estimate > 64) out.reserve(estimate + estimate / 16);
  write(out, value);
  last_size.store(out.size(), std::memory_order_relaxed);
  return out;
}

// The value tree of what to_string writes.
template <typename T>
Value to_value(const T& value) {
  auto parsed = parse_own_value(to_string(value));
  if (!parsed.has_value()) panic("the writer produced unreadable JSON: " + parsed.error().display());
  return std::move(parsed).value();
}

}  // namespace tamric::json

// The compiled readers and writer of a type declared TAMRIC_JSON_COMPILED_ONCE
// (schema.h); in one .cpp, in the type's namespace.
#define TAMRIC_JSON_COMPILE(T)                                                                       \
  bool json_read(::tamric::json::Tag<T>, ::tamric::json::Reader& r, T& out) {                         \
    return ::tamric::json::schema<T>.read(r, out);                                                    \
  }                                                                                                   \
  bool json_read(::tamric::json::Tag<T>, ::tamric::json::ValueIn& in, const ::tamric::json::Value& v, \
                 T& out) {                                                                            \
    return ::tamric::json::schema<T>.read(in, v, out);                                                \
  }                                                                                                   \
  void json_write(::tamric::json::Tag<T>, std::string& out, const T& value) {                         \
    ::tamric::json::schema<T>.write(out, value);                                                      \
  }                                                                                                   \
  static_assert(true)
