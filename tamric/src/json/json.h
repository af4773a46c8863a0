// The JSON layer's entry points and the generic readers and writer that run
// over schemas (schema.h):
//
//   json::Result<T> json::from_str<T>(text)    whole document, positions in errors
//   json::Result<T> json::from_value<T>(value) an already parsed value
//   std::string     json::to_string(value)     compact output
//
// Built in: bool, std::string, (u)int8..64, float (f32), double (f64),
// std::optional<T>, std::vector<T>, json::Value; everything else through its
// schema.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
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
  bool fail(std::string message) {
    error.message = std::move(message);
    error.has_position = false;
    return false;
  }
  Error error;
};

template <typename T>
bool read(Reader& r, T& out);
template <typename T>
bool read(ValueIn& in, const Value& v, T& out);
template <typename T>
void write(std::string& out, const T& value);

// --- scalars -----------------------------------------------------------------------

namespace detail {

template <typename T>
struct is_vector : std::false_type {};
template <typename T, typename A>
struct is_vector<std::vector<T, A>> : std::true_type {};

template <typename T>
inline constexpr bool is_integer_v = std::is_integral_v<T> && !std::is_same_v<T, bool> &&
                                     !std::is_same_v<T, char>;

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
      if (n.u <= static_cast<std::uint64_t>(L::max())) {
        out = static_cast<I>(n.u);
        return true;
      }
      break;
    case Number::Kind::I64:
      if constexpr (std::is_signed_v<I>) {
        if (n.i >= static_cast<std::int64_t>(L::min())) {
          out = static_cast<I>(n.i);
          return true;
        }
      }
      break;
    case Number::Kind::F64:
      message = "invalid type: " + describe_number(n) + ", expected " + integer_name<I>();
      return false;
  }
  message = "invalid value: " + describe_number(n) + ", expected " + integer_name<I>();
  return false;
}

inline bool is_number_start(int c) { return c == '-' || (c >= '0' && c <= '9'); }

// Floating-point targets take any number. Single precision keeps the nearest
// value; where `finite` is asked, a number beyond its range is refused,
// since an infinity would be written back as null.
template <typename F>
bool to_float(const Number& n, F& out, bool finite, std::string& message) {
  if constexpr (std::is_same_v<F, float>) {
    out = n.as_f32();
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
    if (c == 't' || c == 'f') return r.parse_bool(out);
    return r.invalid_type("a boolean");
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (r.peek() != '"') return r.invalid_type("a string");
    std::string_view s;
    if (!r.parse_string(s)) return false;
    out.assign(s.data(), s.size());
    return true;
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
    out.emplace();
    if constexpr (std::is_floating_point_v<U>) {
      return detail::read_float(r, *out, false);
    } else {
      return read(r, *out);
    }
  } else if constexpr (detail::is_vector<T>::value) {
    if (r.peek() != '[') return r.invalid_type("a sequence");
    if (!r.begin_array()) return false;
    out.clear();
    bool first = true;
    for (;;) {
      int k = r.next_element(first);
      if (k < 0) return false;
      if (k == 0) break;
      if constexpr (std::is_same_v<typename T::value_type, bool>) {
        bool item = false;
        if (!read(r, item)) return false;
        out.push_back(item);
      } else {
        out.emplace_back();
        if (!read(r, out.back())) return false;
      }
    }
    return r.end_array();
  } else if constexpr (std::is_same_v<T, Value>) {
    return parse_value_at(r, out);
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
  } else if constexpr (std::is_same_v<T, Value>) {
    out = v;
    return true;
  } else {
    return schema<T>.read(in, v, out);
  }
}

template <typename T>
void write(std::string& out, const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    out += value ? "true" : "false";
  } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
    append_string(out, value);
  } else if constexpr (detail::is_integer_v<T>) {
    out += std::to_string(value);
  } else if constexpr (std::is_same_v<T, float>) {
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
  } else if constexpr (std::is_same_v<T, Value>) {
    append_value(out, value);
  } else {
    schema<T>.write(out, value);
  }
}

// --- records -------------------------------------------------------------------------

namespace detail {

// Applies f(std::integral_constant<size_t, I>) for the I equal to index.
template <std::size_t N, typename F>
bool dispatch(std::size_t index, F&& f) {
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    bool ok = false;
    (void)((index == I ? (ok = f(std::integral_constant<std::size_t, I>{}), true) : false) || ...);
    return ok;
  }(std::make_index_sequence<N>{});
}

// After the members were read: the first missing required member's index
// (or N); absent optional members are reset, defaulted ones take their
// default.
template <typename Schema, typename T, std::size_t N>
std::size_t settle_absent(const Schema& s, T& out, const std::array<bool, N>& seen) {
  std::size_t missing = N;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (
        [&] {
          if (seen[I]) return;
          const auto& m = std::get<I>(s.members);
          using M = std::decay_t<decltype(m)>;
          if constexpr (M::kind == MemberKind::Required) {
            if (missing == N) missing = I;
          } else if constexpr (M::kind == MemberKind::Defaulted) {
            out.*(m.ptr) = m.default_value();
          } else {
            (out.*(m.ptr)).reset();
          }
        }(),
        ...);
  }(std::make_index_sequence<N>{});
  return missing;
}

}  // namespace detail

template <typename... Ms>
template <typename T>
bool RecordSchema<Ms...>::read(Reader& r, T& out) const {
  int c = r.peek();
  std::array<bool, size> seen{};
  if (c == '{') {
    if (!r.begin_object()) return false;
    bool first = true;
    for (;;) {
      std::string_view key;
      int k = r.next_key(first, key);
      if (k < 0) return false;
      if (k == 0) break;
      std::size_t index = find(key);
      if (index == size) {
        if (!r.parse_colon() || !r.skip_value()) return false;
        continue;
      }
      if (seen[index]) return r.fail_here("duplicate field `" + std::string(names[index]) + "`");
      seen[index] = true;
      if (!r.parse_colon()) return false;
      bool ok = detail::dispatch<size>(index, [&](auto i) {
        return json::read(r, out.*(std::get<decltype(i)::value>(members).ptr));
      });
      if (!ok) return false;
    }
    if (!r.end_object()) return false;
    std::size_t missing = detail::settle_absent(*this, out, seen);
    if (missing != size) return r.fail_here("missing field `" + std::string(names[missing]) + "`");
    return true;
  }
  if (c == '[') {
    if (!r.begin_array()) return false;
    bool first = true;
    std::size_t read_count = 0;
    bool ended = false;
    for (std::size_t index = 0; index < size; ++index) {
      int k = ended ? 0 : r.next_element(first);
      if (k < 0) return false;
      if (k == 0) {
        ended = true;
        continue;  // settled below
      }
      seen[index] = true;
      ++read_count;
      bool ok = detail::dispatch<size>(index, [&](auto i) {
        return json::read(r, out.*(std::get<decltype(i)::value>(members).ptr));
      });
      if (!ok) return false;
    }
    // Elements left out at the end: defaulted members take their default;
    // any other member makes the array too short.
    std::size_t short_at = size;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (
          [&] {
            if (seen[I] || short_at != size) return;
            const auto& m = std::get<I>(members);
            if constexpr (std::decay_t<decltype(m)>::kind == MemberKind::Defaulted) {
              out.*(m.ptr) = m.default_value();
            } else {
              short_at = I;
            }
          }(),
          ...);
    }(std::make_index_sequence<size>{});
    if (!r.end_array()) return false;
    if (short_at != size) {
      return r.fail_here("invalid length " + std::to_string(short_at) + ", expected " + expecting_elements());
    }
    return true;
  }
  return r.invalid_type(expecting());
}

template <typename... Ms>
template <typename T>
bool RecordSchema<Ms...>::read(ValueIn& in, const Value& v, T& out) const {
  std::array<bool, size> seen{};
  if (v.is_object()) {
    for (const auto& m : v.as_object()) {
      std::size_t index = find(m.key);
      if (index == size) continue;
      if (seen[index]) return in.fail("duplicate field `" + std::string(names[index]) + "`");
      seen[index] = true;
      bool ok = detail::dispatch<size>(index, [&](auto i) {
        return json::read(in, m.value, out.*(std::get<decltype(i)::value>(members).ptr));
      });
      if (!ok) return false;
    }
    std::size_t missing = detail::settle_absent(*this, out, seen);
    if (missing != size) return in.fail("missing field `" + std::string(names[missing]) + "`");
    return true;
  }
  if (v.is_array()) {
    const auto& items = v.as_array();
    std::size_t short_at = size;
    bool ok = true;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (
          [&] {
            if (!ok || short_at != size) return;
            const auto& m = std::get<I>(members);
            if (I < items.size()) {
              ok = json::read(in, items[I], out.*(m.ptr));
            } else if constexpr (std::decay_t<decltype(m)>::kind == MemberKind::Defaulted) {
              out.*(m.ptr) = m.default_value();
            } else {
              short_at = I;
            }
          }(),
          ...);
    }(std::make_index_sequence<size>{});
    if (!ok) return false;
    if (short_at != size) {
      return in.fail("invalid length " + std::to_string(short_at) + ", expected " + expecting_elements());
    }
    if (items.size() > size) {
      return in.fail("invalid length " + std::to_string(items.size()) + ", expected " +
                     std::to_string(size) + (size == 1 ? " element in sequence" : " elements in sequence"));
    }
    return true;
  }
  return in.fail("invalid type: " + v.describe() + ", expected " + expecting());
}

template <typename... Ms>
template <typename T>
void RecordSchema<Ms...>::write(std::string& out, const T& value) const {
  out += '{';
  bool first = true;
  std::apply(
      [&](const auto&... m) {
        (
            [&] {
              using M = std::decay_t<decltype(m)>;
              const auto& field = value.*(m.ptr);
              if constexpr (M::kind == MemberKind::Omittable) {
                if (!field) return;
              }
              if (!first) out += ',';
              first = false;
              append_string(out, m.name);
              out += ':';
              json::write(out, field);
            }(),
            ...);
      },
      members);
  out += '}';
}

// --- tagged unions ---------------------------------------------------------------------

namespace detail {

inline std::string unknown_variant(std::string_view tag, const std::string_view* names, std::size_t count) {
  return "unknown variant `" + std::string(tag) + "`, expected " + expected_names(names, count);
}

}  // namespace detail

template <typename P, typename... Cs>
template <typename T>
bool UnionSchema<P, Cs...>::read(Reader& r, T& out) const {
  auto& var = variant_of(out);
  using V = std::decay_t<decltype(var)>;
  static_assert(std::variant_size_v<V> == size, "one case per alternative of the variant");
  int c = r.peek();
  if (c == '"') {
    std::string_view tag;
    if (!r.parse_string(tag)) return false;
    std::size_t index = find(tag);
    if (index == size) return r.fail_here(detail::unknown_variant(tag, tags.data(), size));
    return detail::dispatch<size>(index, [&](auto i) {
      constexpr std::size_t I = decltype(i)::value;
      using C = std::tuple_element_t<I, std::tuple<Cs...>>;
      if constexpr (std::is_same_v<C, UnitCase>) {
        var.template emplace<I>();
        return true;
      } else if constexpr (std::is_same_v<C, PayloadCase>) {
        return r.fail_here("invalid type: unit variant, expected newtype variant");
      } else {
        return r.fail_here("invalid type: unit variant, expected tuple variant");
      }
    });
  }
  if (c == '{') {
    if (!r.begin_object()) return false;
    // A key that is no string: "expected value" for '}' and the end, else
    // the value named.
    if (r.peek() != '"') return r.invalid_type("variant identifier");
    std::string_view tag;
    if (!r.parse_string(tag)) return false;
    std::size_t index = find(tag);
    if (index == size) return r.fail_here(detail::unknown_variant(tag, tags.data(), size));
    if (!r.parse_colon()) return false;
    bool ok = detail::dispatch<size>(index, [&](auto i) {
      constexpr std::size_t I = decltype(i)::value;
      using C = std::tuple_element_t<I, std::tuple<Cs...>>;
      auto& alt = var.template emplace<I>();
      if constexpr (std::is_same_v<C, UnitCase>) {
        (void)alt;
        if (r.peek() == 'n') return r.parse_null();
        return r.invalid_type("unit");
      } else if constexpr (std::is_same_v<C, PayloadCase>) {
        return json::read(r, alt);
      } else {
        (void)alt;
        if (r.peek() != '[') {
          return r.invalid_type("tuple variant " + std::string(name) + "::" + std::string(tags[I]));
        }
        return r.begin_array() && r.end_array();
      }
    });
    if (!ok) return false;
    c = r.peek();
    if (c == '}') {
      r.eat();
      r.leave();
      return true;
    }
    if (c < 0) return r.fail_peek("EOF while parsing an object");
    return r.fail_peek("expected value");
  }
  if (c < 0) return r.fail_peek("EOF while parsing a value");
  return r.fail_peek("expected value");
}

template <typename P, typename... Cs>
template <typename T>
bool UnionSchema<P, Cs...>::read(ValueIn& in, const Value& v, T& out) const {
  auto& var = variant_of(out);
  using V = std::decay_t<decltype(var)>;
  static_assert(std::variant_size_v<V> == size, "one case per alternative of the variant");
  const Value* inner = nullptr;
  const std::string* tag = nullptr;
  if (v.is_string()) {
    tag = &v.as_string();
  } else if (v.is_object()) {
    if (v.as_object().size() != 1) return in.fail("invalid value: map, expected map with a single key");
    tag = &v.as_object()[0].key;
    inner = &v.as_object()[0].value;
  } else {
    return in.fail("invalid type: " + v.describe() + ", expected string or map");
  }
  std::size_t index = find(*tag);
  if (index == size) return in.fail(detail::unknown_variant(*tag, tags.data(), size));
  return detail::dispatch<size>(index, [&](auto i) {
    constexpr std::size_t I = decltype(i)::value;
    using C = std::tuple_element_t<I, std::tuple<Cs...>>;
    if constexpr (std::is_same_v<C, UnitCase>) {
      if (inner != nullptr && !inner->is_null()) {
        return in.fail("invalid type: " + inner->describe() + ", expected unit");
      }
      var.template emplace<I>();
      return true;
    } else if constexpr (std::is_same_v<C, PayloadCase>) {
      if (inner == nullptr) return in.fail("invalid type: unit variant, expected newtype variant");
      return json::read(in, *inner, var.template emplace<I>());
    } else {
      if (inner == nullptr) return in.fail("invalid type: unit variant, expected tuple variant");
      if (!inner->is_array()) {
        return in.fail("invalid type: " + inner->describe() + ", expected tuple variant " +
                       std::string(name) + "::" + std::string(tags[I]));
      }
      if (!inner->as_array().empty()) {
        return in.fail("invalid length " + std::to_string(inner->as_array().size()) +
                       ", expected 0 elements in sequence");
      }
      var.template emplace<I>();
      return true;
    }
  });
}

template <typename P, typename... Cs>
template <typename T>
void UnionSchema<P, Cs...>::write(std::string& out, const T& value) const {
  const auto& var = variant_of(value);
  detail::dispatch<size>(var.index(), [&](auto i) {
    constexpr std::size_t I = decltype(i)::value;
    using C = std::tuple_element_t<I, std::tuple<Cs...>>;
    if constexpr (std::is_same_v<C, UnitCase>) {
      append_string(out, tags[I]);
    } else {
      out += '{';
      append_string(out, tags[I]);
      out += ':';
      if constexpr (std::is_same_v<C, PayloadCase>) {
        json::write(out, std::get<I>(var));
      } else {
        out += "[]";
      }
      out += '}';
    }
    return true;
  });
}

// --- enumerations ----------------------------------------------------------------------

template <std::size_t N>
template <typename T>
bool EnumSchema<N>::read(Reader& r, T& out) const {
  int c = r.peek();
  if (c == '"') {
    std::string_view name;
    if (!r.parse_string(name)) return false;
    std::size_t index = find(name);
    if (index == N) return r.fail_here(detail::unknown_variant(name, names.data(), N));
    out = static_cast<T>(index);
    return true;
  }
  if (c == '{') {
    if (!r.begin_object()) return false;
    if (r.peek() != '"') return r.invalid_type("variant identifier");
    std::string_view name;
    if (!r.parse_string(name)) return false;
    std::size_t index = find(name);
    if (index == N) return r.fail_here(detail::unknown_variant(name, names.data(), N));
    if (!r.parse_colon()) return false;
    if (r.peek() != 'n') return r.invalid_type("unit");
    if (!r.parse_null()) return false;
    out = static_cast<T>(index);
    c = r.peek();
    if (c == '}') {
      r.eat();
      r.leave();
      return true;
    }
    if (c < 0) return r.fail_peek("EOF while parsing an object");
    return r.fail_peek("expected value");
  }
  if (c < 0) return r.fail_peek("EOF while parsing a value");
  return r.fail_peek("expected value");
}

template <std::size_t N>
template <typename T>
bool EnumSchema<N>::read(ValueIn& in, const Value& v, T& out) const {
  const std::string* name = nullptr;
  if (v.is_string()) {
    name = &v.as_string();
  } else if (v.is_object()) {
    if (v.as_object().size() != 1) return in.fail("invalid value: map, expected map with a single key");
    name = &v.as_object()[0].key;
  } else {
    return in.fail("invalid type: " + v.describe() + ", expected string or map");
  }
  std::size_t index = find(*name);
  if (index == N) return in.fail(detail::unknown_variant(*name, names.data(), N));
  if (v.is_object() && !v.as_object()[0].value.is_null()) {
    return in.fail("invalid type: " + v.as_object()[0].value.describe() + ", expected unit");
  }
  out = static_cast<T>(index);
  return true;
}

template <std::size_t N>
template <typename T>
void EnumSchema<N>::write(std::string& out, const T& value) const {
  auto index = static_cast<std::size_t>(value);
  if (index >= N) panic("enumeration value without a name");
  append_string(out, names[index]);
}

// --- untagged known-or-unknown choices ------------------------------------------------

template <typename S, typename K>
bool UntaggedSchema<S, K>::read(ValueIn& in, const Value& v, S& out) const {
  auto& known = out.*ptr;
  ValueIn attempt;
  K value{};
  if (json::read(attempt, v, value)) {
    known = std::move(value);
    return true;
  }
  known.reset();
  if (unknown == Unknown::AnyValue || v.is_null()) return true;
  return in.fail("data did not match any variant of untagged enum " + std::string(name));
}

template <typename S, typename K>
bool UntaggedSchema<S, K>::read(Reader& r, S& out) const {
  Value v;
  if (!parse_value_at(r, v)) return false;
  ValueIn in;
  return read(in, v, out) || r.fail_here(std::move(in.error.message));
}

template <typename S, typename K>
void UntaggedSchema<S, K>::write(std::string& out, const S& value) const {
  json::write(out, value.*ptr);
}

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

template <typename T>
std::string to_string(const T& value) {
  std::string out;
  write(out, value);
  return out;
}

// The value tree of what to_string writes.
template <typename T>
Value to_value(const T& value) {
  auto parsed = parse_value(to_string(value));
  if (!parsed.has_value()) panic("the writer produced unreadable JSON: " + parsed.error().display());
  return std::move(parsed).value();
}

}  // namespace tamric::json
