// Declarative JSON shapes: a type's schema is one value listing its members
// (records), its cases (tagged unions) or its names (enumerations); the
// generic readers and the writer (json.h) run over it, and every expectation
// text of the messages is derived from it.
//
// Declare a schema either beside the type (found by argument-dependent
// lookup, usable in any namespace):
//
//   constexpr auto json_schema(json::Tag<TableMapping>) {
//     return json::record("TableMapping",
//         json::member("tableName", &TableMapping::table_name),
//         json::member("nodeId", &TableMapping::node_id));
//   }
//
// or as a specialization in namespace tamric (or globally):
//
//   template <> inline constexpr auto json::schema<TableMapping> = json::record(...);
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "json/name_index.h"
#include "json/write.h"

namespace tamric::json {

class Reader;
class Value;
class ValueIn;

template <typename T>
struct Tag {};

// The schema of T: a specialization, or else json_schema(Tag<T>) found by
// argument-dependent lookup.
template <typename T>
inline constexpr auto schema = json_schema(Tag<T>{});

// --- records -------------------------------------------------------------------

enum class MemberKind {
  Required,   // absent: "missing field"
  Optional,   // std::optional; absent or null: not set; written as null
  Omittable,  // std::optional; absent or null: not set; left out when not set
  Defaulted,  // absent: the default value; written always
  // As Optional; in the array form it may also be missing when the array
  // ends at it (the next member then decides whether the array is short).
  OptionalAtArrayEnd,
};

struct NoDefault {};
// The member is read and written as its type prescribes.
struct NoCodec {};

template <MemberKind K, typename C, typename F, typename D = NoDefault, typename X = NoCodec>
struct MemberSpec {
  static constexpr MemberKind kind = K;
  using Class = C;
  using Field = F;
  using Codec = X;
  std::string_view name;
  F C::*ptr;
  D def{};
  X codec{};

  F default_value() const {
    if constexpr (std::is_same_v<D, NoDefault>) {
      return F{};
    } else {
      return F(def);
    }
  }
};

template <typename T>
struct is_optional : std::false_type {};
template <typename T>
struct is_optional<std::optional<T>> : std::true_type {};

// A member that must be present; a std::optional field is optional instead
// (absent or null: not set, written as null).
template <typename C, typename F>
constexpr auto member(std::string_view name, F C::*ptr) {
  constexpr MemberKind kind = is_optional<F>::value ? MemberKind::Optional : MemberKind::Required;
  return MemberSpec<kind, C, F>{name, ptr};
}

// Absent or null: std::nullopt; written as null when not set.
template <typename C, typename F>
constexpr auto optional_member(std::string_view name, F C::*ptr) {
  static_assert(is_optional<F>::value, "optional_member needs a std::optional field");
  return MemberSpec<MemberKind::Optional, C, F>{name, ptr};
}

// As optional_member; an array that ends where this member stands reads it
// as not set, so the array's length error counts it as present.
template <typename C, typename F>
constexpr auto optional_member_at_array_end(std::string_view name, F C::*ptr) {
  static_assert(is_optional<F>::value, "optional_member_at_array_end needs a std::optional field");
  return MemberSpec<MemberKind::OptionalAtArrayEnd, C, F>{name, ptr};
}

// Absent or null: std::nullopt; left out of the output when not set.
template <typename C, typename F>
constexpr auto omittable_member(std::string_view name, F C::*ptr) {
  static_assert(is_optional<F>::value, "omittable_member needs a std::optional field");
  return MemberSpec<MemberKind::Omittable, C, F>{name, ptr};
}

// Absent: F{} (or the given value, converted to F); null is refused as for
// any value of F. In the array form only such members may be left out at
// the end.
template <typename C, typename F>
constexpr auto defaulted_member(std::string_view name, F C::*ptr) {
  return MemberSpec<MemberKind::Defaulted, C, F>{name, ptr};
}
template <typename C, typename F, typename D>
constexpr auto defaulted_member(std::string_view name, F C::*ptr, D def) {
  return MemberSpec<MemberKind::Defaulted, C, F, D>{name, ptr, def};
}

// "<expecting> with N elements" ("with 1 element").
std::string with_element_count(std::string expecting, std::size_t count);

template <typename... Ms>
struct RecordSchema {
  static constexpr std::size_t size = sizeof...(Ms);
  std::string_view name;
  std::tuple<Ms...> members;
  std::array<std::string_view, sizeof...(Ms)> names;
  NameIndex<sizeof...(Ms)> lookup;
  // Whether every name is_plain_name: copied as they are by the writer,
  // and the expected one compared with the text before any key is read.
  bool names_plain;

  // Index of the member of that JSON name, or size.
  std::size_t find(std::string_view key) const { return lookup.find(names, key); }
  std::string expecting() const { return "struct " + std::string(name); }
  std::string expecting_elements() const { return with_element_count(expecting(), size); }

  template <typename T>
  bool read(Reader& r, T& out) const {
    return read_as(r, out, [this] { return expecting(); });
  }
  template <typename T>
  bool read(ValueIn& in, const Value& v, T& out) const {
    return read_as(in, v, out, [this] { return expecting(); });
  }
  // The same, with the messages naming the record by expecting() instead of
  // "struct <name>" (a union case's payload names its variant).
  template <typename T, typename Name>
  bool read_as(Reader& r, T& out, const Name& expecting) const;
  template <typename T, typename Name>
  bool read_as(ValueIn& in, const Value& v, T& out, const Name& expecting) const;
  template <typename T>
  void write(std::string& out, const T& value) const;
  // The members alone, each preceded by ',' unless it is the first.
  template <typename T>
  void write_members(std::string& out, const T& value, bool& first) const;
  // The members, the first one preceded by `lead` ('{', or '\0' for
  // nothing), the others by ','; `lead` is ',' once one was written.
  template <typename T>
  void write_fields(std::string& out, const T& value, char& lead) const;
};

template <typename... Ms>
constexpr auto record(std::string_view name, Ms... members) {
  const std::array<std::string_view, sizeof...(Ms)> names{members.name...};
  return RecordSchema<Ms...>{name, std::tuple<Ms...>{members...}, names, NameIndex<sizeof...(Ms)>(names),
                            (is_plain_name(members.name) && ...)};
}

// --- tagged unions (externally tagged, over std::variant) ----------------------

// {"tag": payload}: the alternative is read and written with its own schema.
struct PayloadCase {
  std::string_view tag;
};
// "tag" (also read from {"tag": null}); the alternative is default-constructed.
struct UnitCase {
  std::string_view tag;
};
// {"tag": []}; the alternative is default-constructed.
struct EmptyCase {
  std::string_view tag;
};
// {"tag": {members}} or {"tag": [members]}: the alternative is a record
// whose messages name the variant ("struct variant Union::Tag", "... with N
// elements") instead of the record, so variants of one shape share one
// struct. The bare tag is refused without a position.
struct StructVariantCase {
  std::string_view tag;
};

constexpr PayloadCase payload(std::string_view tag) { return {tag}; }
constexpr UnitCase unit(std::string_view tag) { return {tag}; }
constexpr EmptyCase empty(std::string_view tag) { return {tag}; }
constexpr StructVariantCase struct_variant(std::string_view tag) { return {tag}; }

template <typename C>
inline constexpr bool is_case_v = std::is_same_v<C, PayloadCase> || std::is_same_v<C, UnitCase> ||
                                  std::is_same_v<C, EmptyCase> || std::is_same_v<C, StructVariantCase>;

// P is std::nullptr_t when the type itself is the std::variant, else a
// pointer to the variant member of a struct.
template <typename P, typename... Cs>
struct UnionSchema {
  static constexpr std::size_t size = sizeof...(Cs);
  std::string_view name;
  P ptr;
  std::tuple<Cs...> cases;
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

  template <typename T>
  bool read(Reader& r, T& out) const;
  template <typename T>
  bool read(ValueIn& in, const Value& v, T& out) const;
  template <typename T>
  void write(std::string& out, const T& value) const;
};

// For a type that is a std::variant: one case per alternative, in order.
template <typename... Cs>
  requires(is_case_v<Cs> && ...)
constexpr auto tagged_union(std::string_view name, Cs... cases) {
  const std::array<std::string_view, sizeof...(Cs)> tags{cases.tag...};
  return UnionSchema<std::nullptr_t, Cs...>{name, nullptr, std::tuple<Cs...>{cases...}, tags,
                                            NameIndex<sizeof...(Cs)>(tags)};
}
// For a struct holding the std::variant in one member.
template <typename S, typename V, typename... Cs>
  requires(is_case_v<Cs> && ...)
constexpr auto tagged_union(std::string_view name, V S::*ptr, Cs... cases) {
  const std::array<std::string_view, sizeof...(Cs)> tags{cases.tag...};
  return UnionSchema<V S::*, Cs...>{name, ptr, std::tuple<Cs...>{cases...}, tags, NameIndex<sizeof...(Cs)>(tags)};
}

// --- enumerations --------------------------------------------------------------

// An enum whose enumerators are 0, 1, 2, ... in the order of the names.
template <std::size_t N>
struct EnumSchema {
  std::array<std::string_view, N> names;
  NameIndex<N> lookup;
  // Whether {"name": {}} reads as the name, besides "name" and {"name": null}.
  bool empty_object_is_unit = false;

  constexpr EnumSchema or_empty_object() const {
    EnumSchema s = *this;
    s.empty_object_is_unit = true;
    return s;
  }

  std::size_t find(std::string_view name) const { return lookup.find(names, name); }

  template <typename T>
  bool read(Reader& r, T& out) const;
  template <typename T>
  bool read(ValueIn& in, const Value& v, T& out) const;
  template <typename T>
  void write(std::string& out, const T& value) const;
};

// "NAME" or {"NAME": null}; json::enumeration(...).or_empty_object() also
// takes {"NAME": {}}.
template <typename... S>
constexpr auto enumeration(S... names) {
  const std::array<std::string_view, sizeof...(S)> all{std::string_view(names)...};
  return EnumSchema<sizeof...(S)>{all, NameIndex<sizeof...(S)>(all)};
}

// --- untagged known-or-unknown choices --------------------------------------------

// What reads as Unknown when the value does not read as the known type.
enum class Unknown {
  Null,      // only JSON null; anything else fails with "data did not match
             // any variant of untagged enum <Name>" (the inner error dropped)
  AnyValue,  // every well-formed value
};

// A struct whose std::optional<K> member holds the known value, empty for
// Unknown. The value is read whole (nesting limit applies), then read as K
// from the parsed value, so K's errors are those of the value reader. Unknown
// is written as null.
template <typename S, typename K>
struct UntaggedSchema {
  std::string_view name;
  std::optional<K> S::*ptr;
  Unknown unknown;

  bool read(Reader& r, S& out) const;
  bool read(ValueIn& in, const Value& v, S& out) const;
  void write(std::string& out, const S& value) const;
};

template <typename S, typename K>
constexpr auto known_or_unknown(std::string_view name, std::optional<K> S::*ptr,
                                Unknown unknown = Unknown::Null) {
  return UntaggedSchema<S, K>{name, ptr, unknown};
}

// --- hand-written readers and writers -------------------------------------------

// For the rare type no schema expresses. Each reader returns false after
// recording its error (Reader::fail_here / ValueIn::fail).
template <typename T>
struct CustomSchema {
  bool (*read_text)(Reader& r, T& out);
  bool (*read_value)(ValueIn& in, const Value& v, T& out);
  void (*write_text)(std::string& out, const T& value);

  bool read(Reader& r, T& out) const { return read_text(r, out); }
  bool read(ValueIn& in, const Value& v, T& out) const { return read_value(in, v, out); }
  void write(std::string& out, const T& value) const { write_text(out, value); }
};

template <typename T>
constexpr CustomSchema<T> custom(bool (*read_text)(Reader&, T&),
                                 bool (*read_value)(ValueIn&, const Value&, T&),
                                 void (*write_text)(std::string&, const T&)) {
  return {read_text, read_value, write_text};
}

// A member read and written by hand-written functions instead of its type's
// own (json::custom<F>(...)); required, or optional for a std::optional
// field (the functions then see null themselves).
template <typename C, typename F>
constexpr auto member_with(std::string_view name, F C::*ptr, CustomSchema<F> codec) {
  constexpr MemberKind kind = is_optional<F>::value ? MemberKind::Optional : MemberKind::Required;
  return MemberSpec<kind, C, F, NoDefault, CustomSchema<F>>{name, ptr, NoDefault{}, codec};
}

// Texts shared by the readers: "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string expected_names(const std::string_view* names, std::size_t count);

}  // namespace tamric::json

// --- readers and writer compiled once ---------------------------------------------
// The generic readers and writer are templates: every translation unit that
// reads or writes a type compiles the code for it and for everything it
// contains. For a large type (a format version's configuration, a document),
// declare in its header, after the schema and in the type's namespace,
//
//   TAMRIC_JSON_COMPILED_ONCE(DataScienceCommitV4);
//
// and put TAMRIC_JSON_COMPILE(DataScienceCommitV4); in one .cpp (same
// namespace, json/json.h included). Every other unit then calls the compiled
// functions instead of instantiating the readers and the writer again. The
// declarations use json::Tag<T> so that they match T exactly, never a type
// convertible to it.
#define TAMRIC_JSON_COMPILED_ONCE(T)                                                              \
  bool json_read(::tamric::json::Tag<T>, ::tamric::json::Reader& r, T& out);                       \
  bool json_read(::tamric::json::Tag<T>, ::tamric::json::ValueIn& in, const ::tamric::json::Value& v, \
                 T& out);                                                                          \
  void json_write(::tamric::json::Tag<T>, std::string& out, const T& value)

