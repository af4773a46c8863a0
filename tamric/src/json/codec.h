// The generic readers (over text and over a parsed value) and the writer:
// built-in types here, schema types through their schema's read and write.
// Include json/json.h, which brings in the schema implementations too.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "json/error.h"
#include "json/number.h"
#include "json/reader.h"
#include "json/schema.h"
#include "json/value.h"
#include "json/write.h"

namespace tamric::json {

// Context of the reader over an already parsed value: its messages carry no
// position.
class ValueIn {
 public:
  // Always returns false, so a reader can end with `return in.fail(...)` or chain it after `||`.
  // The line and column are left untouched.
  bool fail(std::string message) {
    error.message = std::move(message);
    error.has_position = false;
    return false;
  }
  // Holds something useful only after a read has returned false; from_value moves it out then.
  Error error;
};

// Declared ahead of the bodies because readers call each other for nested types. False means the
// error is held by the reader. On failure `out` may be left partly filled, so from_str reads into
// a fresh value and drops it.
template <typename T>
bool read(Reader& r, T& out);
template <typename T>
bool read(ValueIn& in, const Value& v, T& out);
// Appends to `out` and never clears it, so nested values build up one string.
template <typename T>
void write(std::string& out, const T& value);

// Reads a JSON array, calling read_item() once per element with the reader
// standing on it; anything but an array is "invalid type: ..., expected a
// sequence".
template <typename F>
bool read_sequence(Reader& r, F&& read_item) {
  if (r.peek() != '[') return r.invalid_type("a sequence");
  if (!r.begin_array()) return false;
  bool first = true;
  for (;;) {
    // A negative result is a failure already recorded by the reader, 0 is the end of the array,
    // and anything else is an element to read. `first` is not changed in this loop; keeping it
    // current is left to next_element.
    int k = r.next_element(first);
    if (k < 0) return false;
    if (k == 0) break;
    // read_item must have recorded its own error before returning false, since nothing is added
    // here.
    if (!read_item()) return false;
  }
  return r.end_array();
}

// --- scalars -----------------------------------------------------------------------

namespace detail {

template <typename T>
struct is_string_map : std::false_type {};
// Matches only maps keyed by std::string, with any comparator or allocator. A map with another key
// type falls through to json_read or a schema.
template <typename V, typename C, typename A>
struct is_string_map<std::map<std::string, V, C, A>> : std::true_type {};

template <typename T>
struct is_vector : std::false_type {};
template <typename T, typename A>
struct is_vector<std::vector<T, A>> : std::true_type {};

// bool is left out because it has its own JSON form, and char because it is not treated as a
// number. The signed and unsigned char types behind int8_t and uint8_t still count as integers.
template <typename T>
inline constexpr bool is_integer_v = std::is_integral_v<T> && !std::is_same_v<T, bool> &&
                                     !std::is_same_v<T, char>;

// Applies f(std::integral_constant<size_t, I>) for the I equal to index.
template <std::size_t N, typename F>
bool dispatch(std::size_t index, F&& f) {
  // The fold stops at the first match because the comma expression yields true whatever f
  // returned; f's own result is kept in `ok`. With N = 3 and index 1, I = 0 gives false, I = 1
  // calls f, and I = 2 is not evaluated. An index of N or more calls nothing and returns false.
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    bool ok = false;
    (void)((index == I ? (ok = f(std::integral_constant<std::size_t, I>{}), true) : false) || ...);
    return ok;
  }(std::make_index_sequence<N>{});
}

// Chosen by size and signedness rather than by exact type, so long and long long get the same name
// wherever they have the same width.
template <typename I>
constexpr const char* integer_name() {
  if constexpr (std::is_signed_v<I>) {
    if constexpr (sizeof(I) == 1) return "i8";
    if constexpr (sizeof(I) == 2) return "i16";
    if constexpr (sizeof(I) == 4) return "i32";
    if constexpr (sizeof(I) == 8) return "i64";
  } else {
    if constexpr (sizeof(I) == 1) return "u8";
    if constexpr (sizeof(I) == 2) return "u16";
    if constexpr (sizeof(I) == 4) return "u32";
    if constexpr (sizeof(I) == 8) return "u64";
  }
}

// Converts a number to I; on failure returns the message.
template <typename I>
bool to_integer(const Number& n, I& out, std::string& message) {
  using L = std::numeric_limits<I>;
  switch (n.kind) {
    case Number::Kind::U64:
      // Compared as unsigned 64-bit, so no narrowing happens before the check: 200 for an int8_t
      // is above 127, leaves the switch and becomes an "invalid value" message.
      if (n.u <= static_cast<std::uint64_t>(L::max())) {
        out = static_cast<I>(n.u);
        return true;
      }
      break;
    case Number::Kind::I64:
      // An unsigned target refuses this kind outright. Only the lower bound is tested, which
      // relies on this kind being used for negative numbers: -129 for an int8_t is below -128 and
      // is refused.
      if constexpr (std::is_signed_v<I>) {
        if (n.i >= static_cast<std::int64_t>(L::min())) {
          out = static_cast<I>(n.i);
          return true;
        }
      }
      break;
    // A floating-point number is a wrong type rather than a wrong value, even when it happens to
    // be whole; it is never rounded or truncated to fit.
    case Number::Kind::F64:
      message = "invalid type: " + describe_number(n) + ", expected " + integer_name<I>();
      return false;
  }
  message = "invalid value: " + describe_number(n) + ", expected " + integer_name<I>();
  return false;
}

// Only selects the number branch; parse_number still judges the rest of the literal.
inline bool is_number_start(int c) { return c == '-' || (c >= '0' && c <= '9'); }

// Floating-point targets take any number. Single precision keeps the nearest
// value; where `finite` is asked, a number beyond its range is refused,
// since an infinity would be written back as null.
template <typename F>
bool to_float(const Number& n, F& out, bool finite, std::string& message) {
  if constexpr (std::is_same_v<F, float>) {
    out = n.as_f32();
    // The check comes after the conversion, because that is where the overflow appears: 1e39 is
    // finite as a double but infinite as a float. The message therefore describes the double, not
    // the infinity.
    if (finite && !std::isfinite(out)) {
      message = "invalid value: " + describe_float(n.as_f64()) + ", expected a finite f32";
      return false;
    }
  } else {
    out = n.as_f64();
  }
  return true;
}

template <typename F>
constexpr const char* float_name() {
  return std::is_same_v<F, float> ? "f32" : "f64";
}

template <typename F>
bool read_float(Reader& r, F& out, bool finite) {
  if (!is_number_start(r.peek())) return r.invalid_type(float_name<F>());
  Number n;
  if (!r.parse_number(n)) return false;
  std::string message;
  // The right side runs only when the conversion failed, and fail_here then supplies both the
  // recorded error and the false result.
  return to_float(n, out, finite, message) || r.fail_here(std::move(message));
}

template <typename F>
bool read_float(ValueIn& in, const Value& v, F& out, bool finite) {
  if (!v.is_number()) return in.fail("invalid type: " + v.describe() + ", expected " + float_name<F>());
  std::string message;
  return to_float(v.as_number(), out, finite, message) || in.fail(std::move(message));
}

}  // namespace detail

template <typename T>
bool read(Reader& r, T& out) {
  if constexpr (std::is_same_v<T, bool>) {
    int c = r.peek();
    // One character decides between a wrong type and a malformed literal: a number here is
    // "invalid type", while a misspelt word starting with t or f is left to parse_bool.
    if (c == 't' || c == 'f') return r.parse_bool(out);
    return r.invalid_type("a boolean");
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (r.peek() != '"') return r.invalid_type("a string");
    return r.parse_string(out);
  } else if constexpr (detail::is_integer_v<T>) {
    if (!detail::is_number_start(r.peek())) return r.invalid_type(detail::integer_name<T>());
    Number n;
    if (!r.parse_number(n)) return false;
    std::string message;
    return detail::to_integer(n, out, message) || r.fail_here(std::move(message));
  } else if constexpr (std::is_floating_point_v<T>) {
    return detail::read_float(r, out, true);
  } else if constexpr (is_optional<T>::value) {
    if (r.peek() == 'n') {
      out.reset();
      return r.parse_null();
    }
    using U = typename T::value_type;
    // The value is created first and read in place, so after a failed read the optional is engaged
    // with whatever was read so far.
    out.emplace();
    if constexpr (std::is_floating_point_v<U>) {
      // Unlike a plain float, an optional one accepts numbers beyond its range. 1e39 becomes an
      // infinity, append_f32 writes that as null, and null reads back here as an empty optional.
      return detail::read_float(r, *out, false);
    } else {
      return read(r, *out);
    }
  } else if constexpr (detail::is_vector<T>::value) {
    // Clearing keeps the capacity, so a reused vector skips the first reservation below. That
    // reservation is made inside the callback, so an empty array allocates nothing.
    out.clear();
    return read_sequence(r, [&] {
      // Lists are mostly short: room for a few small elements (two large
      // ones) at the first spares the first reallocations.
      if (out.capacity() == 0) out.reserve(sizeof(typename T::value_type) <= 64 ? 4 : 2);
      // std::vector<bool> hands out proxies instead of bool references, so the element is read
      // into a local and then pushed.
      if constexpr (std::is_same_v<typename T::value_type, bool>) {
        bool item = false;
        if (!read(r, item)) return false;
        out.push_back(item);
        return true;
      } else {
        return read(r, out.emplace_back());
      }
    });
  } else if constexpr (detail::is_string_map<T>::value) {
    // A repeated key keeps the later value.
    if (r.peek() != '{') return r.invalid_type("a map");
    if (!r.begin_object()) return false;
    out.clear();
    bool first = true;
    for (;;) {
      std::string_view key_view;
      int k = r.next_key(first, key_view);
      if (k < 0) return false;
      if (k == 0) break;
      // The key is only a view, so it is copied before the reader moves on over the colon and the
      // value.
      std::string key(key_view);
      if (!r.parse_colon()) return false;
      typename T::mapped_type item{};
      if (!read(r, item)) return false;
      out.insert_or_assign(std::move(key), std::move(item));
    }
    return r.end_object();
  } else if constexpr (std::is_same_v<T, Value>) {
    return parse_value_at(r, out);
  } else if constexpr (requires { json_read(Tag<T>{}, r, out); }) {
    // Tried before the schema so that types with compiled readers use them. The json_read defined
    // by TAMRIC_JSON_COMPILE calls the schema directly; going through this function instead would
    // recurse without end.
    return json_read(Tag<T>{}, r, out);
  } else {
    return schema<T>.read(r, out);
  }
}

template <typename T>
bool read(ValueIn& in, const Value& v, T& out) {
  if constexpr (std::is_same_v<T, bool>) {
    if (!v.is_bool()) return in.fail("invalid type: " + v.describe() + ", expected a boolean");
    out = v.as_bool();
    return true;
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!v.is_string()) return in.fail("invalid type: " + v.describe() + ", expected a string");
    out = v.as_string();
    return true;
  } else if constexpr (detail::is_integer_v<T>) {
    if (!v.is_number()) {
      return in.fail("invalid type: " + v.describe() + ", expected " + detail::integer_name<T>());
    }
    std::string message;
    // Shares to_integer with the text reader, so both give the same wording and differ only in the
    // position.
    return detail::to_integer(v.as_number(), out, message) || in.fail(std::move(message));
  } else if constexpr (std::is_floating_point_v<T>) {
    return detail::read_float(in, v, out, true);
  } else if constexpr (is_optional<T>::value) {
    if (v.is_null()) {
      out.reset();
      return true;
    }
    using U = typename T::value_type;
    out.emplace();
    if constexpr (std::is_floating_point_v<U>) {
      return detail::read_float(in, v, *out, false);
    } else {
      return read(in, v, *out);
    }
  } else if constexpr (detail::is_vector<T>::value) {
    if (!v.is_array()) return in.fail("invalid type: " + v.describe() + ", expected a sequence");
    const auto& items = v.as_array();
    out.clear();
    // The element count is known here, unlike in the text reader, so one exact reservation is
    // enough.
    out.reserve(items.size());
    for (const auto& item : items) {
      if constexpr (std::is_same_v<typename T::value_type, bool>) {
        bool flag = false;
        if (!read(in, item, flag)) return false;
        out.push_back(flag);
      } else {
        out.emplace_back();
        if (!read(in, item, out.back())) return false;
      }
    }
    return true;
  } else if constexpr (detail::is_string_map<T>::value) {
    if (!v.is_object()) return in.fail("invalid type: " + v.describe() + ", expected a map");
    out.clear();
    for (const auto& m : v.as_object()) {
      typename T::mapped_type item{};
      if (!read(in, m.value, item)) return false;
      // A later member with an equal key replaces the earlier one, as in the text reader.
      out.insert_or_assign(m.key, std::move(item));
    }
    return true;
  } else if constexpr (std::is_same_v<T, Value>) {
    out = v;
    return true;
  } else if constexpr (requires { json_read(Tag<T>{}, in, v, out); }) {
    return json_read(Tag<T>{}, in, v, out);
  } else {
    return schema<T>.read(in, v, out);
  }
}

template <typename T>
void write(std::string& out, const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    // The lengths must match the literals: 4 for true, 5 for false.
    out.append(value ? "true" : "false", value ? 4 : 5);
  } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
    // A string_view can be written but has no branch in the readers, as it could not own the text
    // read.
    append_string(out, value);
  } else if constexpr (detail::is_integer_v<T>) {
    append_integer(out, value);
  } else if constexpr (std::is_same_v<T, float>) {
    // Kept apart from double so that the shortest digits are sought in single precision: 0.1f is
    // written as 0.1, whereas widened to double it would need many more digits.
    append_f32(out, value);
  } else if constexpr (std::is_same_v<T, double>) {
    append_f64(out, value);
  } else if constexpr (is_optional<T>::value) {
    if (value) {
      write(out, *value);
    } else {
      out += "null";
    }
  } else if constexpr (detail::is_vector<T>::value) {
    out += '[';
    bool first = true;
    for (const auto& item : value) {
      if (!first) out += ',';
      first = false;
      write(out, item);
    }
    out += ']';
  } else if constexpr (detail::is_string_map<T>::value) {
    // append_key puts this character before the key, so the brace opens the first member and a
    // comma separates later ones.
    char lead = '{';
    for (const auto& [key, item] : value) {
      append_key(out, key, lead);
      lead = ',';
      write(out, item);
    }
    // Still a brace only when the loop ran zero times; the opening brace is then missing and is
    // added here, giving {} for an empty map.
    if (lead == '{') out += '{';
    out += '}';
  } else if constexpr (std::is_same_v<T, Value>) {
    append_value(out, value);
  } else if constexpr (requires { json_write(Tag<T>{}, out, value); }) {
    json_write(Tag<T>{}, out, value);
  } else {
    schema<T>.write(out, value);
  }
}

}  // namespace tamric::json
