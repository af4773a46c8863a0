// Reading and writing tagged unions, enumerations and untagged
// known-or-unknown choices over their schemas.
#pragma once

#include <string>
#include <utility>
#include <variant>

#include "json/codec.h"

namespace tamric::json {

// --- tagged unions ---------------------------------------------------------------------

namespace detail {

// Shared by unions, which pass their tags, and enumerations, which pass their names; `count` is
// the length of that array.
inline std::string unknown_variant(std::string_view tag, const std::string_view* names, std::size_t count) {
  return "unknown variant `" + std::string(tag) + "`, expected " + expected_names(names, count);
}

// "tuple variant Union::Case": a case is named by its tag with a capital
// first letter (the tag "zipAllFiles" is the case ZipAllFiles).
inline std::string tuple_variant(std::string_view union_name, std::string_view tag) {
  // For the union `Task` and the tag "zipAllFiles" the text is first "tuple variant
  // Task::zipAllFiles"; `first` is then the index of the 'z', which becomes 'Z'.
  std::string text = "tuple variant " + std::string(union_name) + "::" + std::string(tag);
  const std::size_t first = text.size() - tag.size();
  // Just 'a' to 'z' are raised, so a tag that starts with a digit, a capital or a non-ASCII byte
  // stays as it is. An empty tag has no first letter to change.
  if (!tag.empty() && text[first] >= 'a' && text[first] <= 'z') text[first] = static_cast<char>(text[first] - 'a' + 'A');
  return text;
}

// "struct variant Union::Case", the name of a struct variant's payload.
inline std::string struct_variant(std::string_view union_name, std::string_view tag) {
  // Drops the words "tuple variant" but keeps the space after them, so both kinds of name share
  // one capitalisation rule.
  return "struct variant" + tuple_variant(union_name, tag).substr(std::string_view("tuple variant").size());
}

inline constexpr std::string_view kUnitForStructVariant = "invalid type: unit variant, expected struct variant";

}  // namespace detail

// Reads a union from text in one of two forms: a bare string "tag", which can complete a unit case
// and no other, or an object with one member {"tag": payload}. The tag is looked up at run time,
// and `dispatch` turns its index into a compile-time one so that each case is compiled against its
// own alternative. On failure `out` may already have switched to the new alternative.
template <typename P, typename... Cs>
template <typename T>
bool UnionSchema<P, Cs...>::read(Reader& r, T& out) const {
  auto& var = variant_of(out);
  using V = std::decay_t<decltype(var)>;
  // One index serves `tags`, `Cs` and the variant alike. This checks that the counts agree, not
  // the order, so a case added or moved in the schema must be added or moved at the same place in
  // the variant.
  static_assert(std::variant_size_v<V> == size, "one case per alternative of the variant");
  int c = r.peek();
  if (c == '"') {
    std::string_view tag;
    if (!r.parse_string(tag)) return false;
    std::size_t index = find(tag);
    // `find` answers `size` when no tag matches, so that value must be caught before it reaches
    // `dispatch`.
    if (index == size) return r.fail_here(detail::unknown_variant(tag, tags.data(), size));
    return detail::dispatch<size>(index, [&](auto i) {
      // The index travels in the type of `i`, which is what lets it be used as a template argument
      // here.
      constexpr std::size_t I = decltype(i)::value;
      using C = std::tuple_element_t<I, std::tuple<Cs...>>;
      if constexpr (std::is_same_v<C, UnitCase>) {
        var.template emplace<I>();
        return true;
      } else if constexpr (std::is_same_v<C, PayloadCase>) {
        return r.fail_here("invalid type: unit variant, expected newtype variant");
      } else if constexpr (std::is_same_v<C, StructVariantCase>) {
        // Unlike the neighbouring cases, this message is reported without a position in the text.
        return r.fail_without_position(std::string(detail::kUnitForStructVariant));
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
      // The payload is read straight into the variant. If it fails halfway, the variant stays on
      // this alternative with whatever was read so far.
      auto& alt = var.template emplace<I>();
      if constexpr (std::is_same_v<C, UnitCase>) {
        (void)alt;
        // {"tag": null} means the same as the bare "tag"; another payload is an error that names
        // what was found.
        if (r.peek() == 'n') return r.parse_null();
        return r.invalid_type("unit");
      } else if constexpr (std::is_same_v<C, PayloadCase>) {
        return json::read(r, alt);
      } else if constexpr (std::is_same_v<C, StructVariantCase>) {
        // The variant's name is passed as a function, so the string is built when `read_as` asks
        // for it and not for each value read.
        return schema<std::decay_t<decltype(alt)>>.read_as(r, alt,
                                                           [&] { return detail::struct_variant(name, tags[I]); });
      } else {
        (void)alt;
        if (r.peek() != '[') {
          return r.invalid_type(detail::tuple_variant(name, tags[I]));
        }
        // This kind of case carries no data, so its payload is an empty array: the end is asked
        // for right after the beginning, with no element read between.
        return r.begin_array() && r.end_array();
      }
    });
    if (!ok) return false;
    c = r.peek();
    // The object is closed by hand because it must hold exactly one member. In {"a": null, "b":
    // null} the byte after the first payload is ',', which ends in "expected value". `leave` pairs
    // with the `begin_object` above and must run on the successful path.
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

// The same rules for a value that is already parsed. It is first split into a tag and `inner`: a
// null pointer stands for the bare string form, while a pointer to a JSON null stands for {"tag":
// null}. A unit case takes both; the other cases need the pointer to be set.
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
    // Members are counted with duplicates, so {"a": 1, "a": 2} is refused just like {} and an
    // object with two different keys.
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
      // Reached after the payload check, so a unit case that fails leaves `out` as it was. The
      // payload and struct cases below switch the variant before they read.
      var.template emplace<I>();
      return true;
    } else if constexpr (std::is_same_v<C, PayloadCase>) {
      if (inner == nullptr) return in.fail("invalid type: unit variant, expected newtype variant");
      return json::read(in, *inner, var.template emplace<I>());
    } else if constexpr (std::is_same_v<C, StructVariantCase>) {
      if (inner == nullptr) return in.fail(std::string(detail::kUnitForStructVariant));
      auto& alt = var.template emplace<I>();
      return schema<std::decay_t<decltype(alt)>>.read_as(in, *inner, alt,
                                                         [&] { return detail::struct_variant(name, tags[I]); });
    } else {
      if (inner == nullptr) return in.fail("invalid type: unit variant, expected tuple variant");
      if (!inner->is_array()) {
        return in.fail("invalid type: " + inner->describe() + ", expected " + detail::tuple_variant(name, tags[I]));
      }
      // A payload of [1, 2] gives "invalid length 2, expected 0 elements in sequence".
      if (!inner->as_array().empty()) {
        return in.fail("invalid length " + std::to_string(inner->as_array().size()) +
                       ", expected 0 elements in sequence");
      }
      var.template emplace<I>();
      return true;
    }
  });
}

// Writes what the readers accept: "tag" for a unit case, {"tag":payload} for a payload or struct
// case and {"tag":[]} for an empty tuple case.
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
      // The lead character makes this call write the opening brace too; the matching '}' is added
      // after the payload.
      append_key(out, tags[I], '{');
      if constexpr (std::is_same_v<C, PayloadCase> || std::is_same_v<C, StructVariantCase>) {
        json::write(out, std::get<I>(var));
      } else {
        out += "[]";
      }
      out += '}';
    }
    // The value carries no meaning here; the visitors given to `dispatch` in the readers return
    // bool as well.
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
    // The position of the name is the enumerator's numeric value, so the enumerators must run from
    // 0 to N-1 in the order of `names`. `write` relies on the same rule in the other direction.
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
    // With this option {"name": {}} counts as {"name": null}. The object is parsed in full before
    // it is tested for emptiness, so a syntax error inside it is reported ahead of the complaint
    // about its members.
    if (empty_object_is_unit && r.peek() == '{') {
      Value inner;
      if (!parse_value_at(r, inner)) return false;
      if (!inner.as_object().empty()) return r.fail_here("invalid type: map, expected unit");
    } else {
      if (r.peek() != 'n') return r.invalid_type("unit");
      if (!r.parse_null()) return false;
    }
    // Set before the closing brace is checked, so `out` can have changed although the call returns
    // false.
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

// Here `out` is assigned last, after the name and the payload have passed, so a failure leaves it
// untouched. An unknown name is reported before an unsuitable payload.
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
  if (v.is_object()) {
    const Value& inner = v.as_object()[0].value;
    bool unit = inner.is_null() || (empty_object_is_unit && inner.is_object() && inner.as_object().empty());
    if (!unit) return in.fail("invalid type: " + inner.describe() + ", expected unit");
  }
  out = static_cast<T>(index);
  return true;
}

template <std::size_t N>
template <typename T>
void EnumSchema<N>::write(std::string& out, const T& value) const {
  // A negative enumerator turns into a very large index in this conversion, so the one comparison
  // below catches both ends of the range.
  auto index = static_cast<std::size_t>(value);
  if (index >= N) panic("enumeration value without a name");
  append_string(out, names[index]);
}

// --- untagged known-or-unknown choices ------------------------------------------------

template <typename S, typename K>
bool UntaggedSchema<S, K>::read(ValueIn& in, const Value& v, S& out) const {
  auto& known = out.*ptr;
  // The attempt gets an input state of its own, so that its error does not end up in `in` when the
  // value turns out to be merely unknown. The result is built aside as well and moved in after
  // success, so `known` never holds a half-read value.
  ValueIn attempt;
  K value{};
  if (json::read(attempt, v, value)) {
    known = std::move(value);
    return true;
  }
  // Clears what an earlier read may have left. A null, or whatever else under `AnyValue`, is then
  // accepted as unknown, but its content is not kept.
  known.reset();
  if (unknown == Unknown::AnyValue || v.is_null()) return true;
  return in.fail("data did not match any variant of untagged enum " + std::string(name));
}

template <typename S, typename K>
bool UntaggedSchema<S, K>::read(Reader& r, S& out) const {
  // The choice needs the whole value before it can be tried, so it is parsed first and handed to
  // the overload above. Malformed text fails in the reader; a mismatch is reported at the position
  // after the value.
  Value v;
  if (!parse_value_at(r, v)) return false;
  ValueIn in;
  return read(in, v, out) || r.fail_here(std::move(in.error.message));
}

template <typename S, typename K>
void UntaggedSchema<S, K>::write(std::string& out, const S& value) const {
  // Since reading drops the content of an unknown value, writing cannot reproduce it.
  json::write(out, value.*ptr);
}

}  // namespace tamric::json
