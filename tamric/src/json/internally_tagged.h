// Internally tagged unions: one object whose tag member names the case, the
// case's members standing beside it, e.g. {"kind": "lookalike", "id": ...}.
//
//   constexpr auto json_schema(json::Tag<Audience>) {
//     return json::internally_tagged("Audience", "kind", &Audience::value,
//         json::payload("advertiser"), json::payload("lookalike"), json::payload("rulebased"));
//   }
//
// Each alternative is a record (json::record); its name names the case in the
// texts ("struct variant Audience::Lookalike with 5 elements"). The object is
// read whole: the tag is taken out wherever it stands (checked as soon as it
// is met: a second tag, a tag that is no string or names no case fail at
// once), the other members are kept as values and then read as the case's
// record by the value reader, so member errors carry no position of their
// own and are reported after the object. The array form holds the tag first,
// then the case's members in order. Written: "{", the tag, the record's
// members, "}".
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include "json/codec.h"
#include "json/record.h"
#include "json/union.h"

namespace tamric::json {

template <typename P, typename... Cs>
struct InternallyTaggedSchema {
  static constexpr std::size_t size = sizeof...(Cs);
  std::string_view name;
  std::string_view tag_key;
  P ptr;
  std::array<std::string_view, sizeof...(Cs)> tags;
  NameIndex<sizeof...(Cs)> lookup;

  std::size_t find(std::string_view tag) const { return lookup.find(tags, tag); }
  template <typename T>
  auto& variant_of(T& value) const {
    if constexpr (std::is_null_pointer_v<P>) {
      return value;
    } else {
      return value.*ptr;
    }
  }
  std::string expecting() const { return "internally tagged enum " + std::string(name); }
  std::string duplicate_tag() const { return "duplicate field `" + std::string(tag_key) + "`"; }
  std::string missing_tag() const { return "missing field `" + std::string(tag_key) + "`"; }

  template <typename T>
  bool read(Reader& r, T& out) const;
  template <typename T>
  bool read(ValueIn& in, const Value& v, T& out) const;
  template <typename T>
  void write(std::string& out, const T& value) const;

  // The case's record from the members (an object) or the values (an array)
  // that stood beside the tag.
  template <typename T>
  bool read_case(ValueIn& in, std::size_t index, const Value& rest, T& out) const;
  // The tag's value: a string naming a case.
  bool read_tag(Reader& r, std::size_t& index) const;
  bool read_tag(ValueIn& in, const Value& v, std::size_t& index) const;
};

// For a struct holding the std::variant in one member; every case is a
// json::payload whose alternative has a record schema.
template <typename S, typename V, typename... Cs>
  requires(std::is_same_v<Cs, PayloadCase> && ...)
constexpr auto internally_tagged(std::string_view name, std::string_view tag_key, V S::*ptr, Cs... cases) {
  const std::array<std::string_view, sizeof...(Cs)> tags{cases.tag...};
  return InternallyTaggedSchema<V S::*, Cs...>{name, tag_key, ptr, tags, NameIndex<sizeof...(Cs)>(tags)};
}

template <typename P, typename... Cs>
bool InternallyTaggedSchema<P, Cs...>::read_tag(Reader& r, std::size_t& index) const {
  if (r.peek() != '"') return r.invalid_type("variant identifier");
  std::string_view tag;
  if (!r.parse_string(tag)) return false;
  index = find(tag);
  if (index == size) return r.fail_here(detail::unknown_variant(tag, tags.data(), size));
  return true;
}

template <typename P, typename... Cs>
bool InternallyTaggedSchema<P, Cs...>::read_tag(ValueIn& in, const Value& v, std::size_t& index) const {
  if (!v.is_string()) return in.fail("invalid type: " + v.describe() + ", expected variant identifier");
  index = find(v.as_string());
  if (index == size) return in.fail(detail::unknown_variant(v.as_string(), tags.data(), size));
  return true;
}

template <typename P, typename... Cs>
template <typename T>
bool InternallyTaggedSchema<P, Cs...>::read_case(ValueIn& in, std::size_t index, const Value& rest,
                                                 T& out) const {
  auto& var = variant_of(out);
  using V = std::decay_t<decltype(var)>;
  static_assert(std::variant_size_v<V> == size, "one case per alternative of the variant");
  return detail::dispatch<size>(index, [&](auto i) {
    constexpr std::size_t I = decltype(i)::value;
    auto& alt = var.template emplace<I>();
    const auto& record = schema<std::variant_alternative_t<I, V>>;
    return record.read_as(in, rest, alt,
                          [&] { return "struct variant " + std::string(name) + "::" + std::string(record.name); });
  });
}

template <typename P, typename... Cs>
template <typename T>
bool InternallyTaggedSchema<P, Cs...>::read(Reader& r, T& out) const {
  int c = r.peek();
  std::size_t index = size;
  Value rest;
  if (c == '{') {
    if (!r.begin_object()) return false;
    Object members;
    bool first = true;
    for (;;) {
      std::string_view key;
      int k = r.next_key(first, key);
      if (k < 0) return false;
      if (k == 0) break;
      if (key == tag_key) {
        if (index != size) return r.fail_here(duplicate_tag());
        if (!r.parse_colon() || !read_tag(r, index)) return false;
        continue;
      }
      Member& m = members.emplace_back();
      m.key.assign(key.data(), key.size());
      if (!r.parse_colon() || !parse_value_at(r, m.value)) return false;
    }
    if (!r.end_object()) return false;
    if (index == size) return r.fail_here(missing_tag());
    rest = Value(std::move(members));
  } else if (c == '[') {
    if (!r.begin_array()) return false;
    Array values;
    bool first = true;
    for (;;) {
      int k = r.next_element(first);
      if (k < 0) return false;
      if (k == 0) break;
      if (index == size) {
        if (!read_tag(r, index)) return false;
      } else if (!parse_value_at(r, values.emplace_back())) {
        return false;
      }
    }
    if (!r.end_array()) return false;
    if (index == size) return r.fail_here(missing_tag());
    rest = Value(std::move(values));
  } else {
    return r.invalid_type(expecting());
  }
  ValueIn in;
  return read_case(in, index, rest, out) || r.fail_here(std::move(in.error.message));
}

template <typename P, typename... Cs>
template <typename T>
bool InternallyTaggedSchema<P, Cs...>::read(ValueIn& in, const Value& v, T& out) const {
  std::size_t index = size;
  if (v.is_object()) {
    Object members;
    for (const auto& m : v.as_object()) {
      if (m.key == tag_key) {
        if (index != size) return in.fail(duplicate_tag());
        if (!read_tag(in, m.value, index)) return false;
      } else {
        members.push_back(m);
      }
    }
    if (index == size) return in.fail(missing_tag());
    return read_case(in, index, Value(std::move(members)), out);
  }
  if (v.is_array()) {
    const auto& items = v.as_array();
    if (items.empty()) return in.fail(missing_tag());
    if (!read_tag(in, items[0], index)) return false;
    return read_case(in, index, Value(Array(items.begin() + 1, items.end())), out);
  }
  return in.fail("invalid type: " + v.describe() + ", expected " + expecting());
}

template <typename P, typename... Cs>
template <typename T>
void InternallyTaggedSchema<P, Cs...>::write(std::string& out, const T& value) const {
  const auto& var = variant_of(value);
  append_key(out, tag_key, '{');
  append_string(out, tags[var.index()]);
  bool first = false;
  detail::dispatch<size>(var.index(), [&](auto i) {
    constexpr std::size_t I = decltype(i)::value;
    schema<std::variant_alternative_t<I, std::decay_t<decltype(var)>>>.write_members(out, std::get<I>(var), first);
    return true;
  });
  out += '}';
}

}  // namespace tamric::json
