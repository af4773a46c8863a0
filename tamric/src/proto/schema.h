// Message tables. Each message is a plain struct plus one table, declared
// beside it:
//
//   template <>
//   inline constexpr auto schema<ComputeNodeAirlock> = message_schema<ComputeNodeAirlock>(
//       "ComputeNodeAirlock",
//       uint64(1, "quota_bytes", &ComputeNodeAirlock::quota_bytes),
//       text(2, "airlocked_dependency", &ComputeNodeAirlock::airlocked_dependency));
//
// The order of the entries is the order of the message's text form; the wire
// order (ascending numbers, a oneof at its lowest number) is derived from it.
// A field's cardinality follows from its member type: T is a plain proto3
// field (left out when default), std::optional<T> has presence (written
// whenever present), std::vector<T> is a list (never packed).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "proto/kinds.h"

namespace tamric::proto {

namespace detail {
struct NoSchema {};
}  // namespace detail

// The table of message T; specialised once per message.
template <typename T>
inline constexpr detail::NoSchema schema{};

template <typename T>
concept HasSchema = !std::is_same_v<std::remove_cvref_t<decltype(schema<T>)>, detail::NoSchema>;

// Names message T exactly (never a type convertible to it) in the functions
// of a message whose codec is compiled once (codec.h).
template <typename T>
struct MessageTag {};

enum class Label {
  Implicit,  // T: written when not default
  Optional,  // std::optional<T>: written when present
  Repeated,  // std::vector<T>: one entry per item
};

namespace detail {
template <typename V, typename Member>
constexpr Label label_of() {
  if constexpr (std::is_same_v<Member, V>) {
    return Label::Implicit;
  } else if constexpr (std::is_same_v<Member, std::optional<V>>) {
    return Label::Optional;
  } else {
    static_assert(std::is_same_v<Member, std::vector<V>>, "member type does not fit the field kind");
    return Label::Repeated;
  }
}

template <typename T>
struct element_of {
  using type = T;
};
template <typename T>
struct element_of<std::optional<T>> {
  using type = T;
};
template <typename T>
struct element_of<std::vector<T>> {
  using type = T;
};
}  // namespace detail

// One field: number, name, kind and the member that holds it.
template <typename Kind, typename Owner, typename Member>
struct Field {
  using kind = Kind;
  using owner = Owner;
  using member_type = Member;
  static constexpr Label label = detail::label_of<typename Kind::value_type, Member>();
  static_assert(label != Label::Implicit || !std::is_same_v<Kind, proto::kind::Message<Member>>,
                "an embedded message needs std::optional (presence) or std::vector");

  std::uint32_t number;
  const char* name;
  Member Owner::*member;

  constexpr std::uint32_t lowest_number() const { return number; }
  constexpr bool has_number(std::uint32_t n) const { return n == number; }
  const Member& get(const Owner& m) const { return m.*member; }
  Member& get(Owner& m) const { return m.*member; }
};

// A map: entries in ascending key order, each written like an embedded
// message with the key as field 1 and the value as field 2.
template <typename KeyKind, typename ValueKind, typename Owner>
struct MapField {
  using key_kind = KeyKind;
  using value_kind = ValueKind;
  using owner = Owner;
  using member_type = std::map<typename KeyKind::value_type, typename ValueKind::value_type>;

  std::uint32_t number;
  const char* name;
  member_type Owner::*member;

  constexpr std::uint32_t lowest_number() const { return number; }
  constexpr bool has_number(std::uint32_t n) const { return n == number; }
  const member_type& get(const Owner& m) const { return m.*member; }
  member_type& get(Owner& m) const { return m.*member; }
};

// Kind placeholder of a case: the variant's alternative as a message.
struct MessageCase {};

// One case of a oneof: its field number, its field name (as in the .proto
// file) and its case name (as in the text form).
template <typename Kind>
struct Case {
  using kind_tag = Kind;
  std::uint32_t number;
  const char* field_name;
  const char* case_name;
};

// A oneof held as std::optional<std::variant<...>>: case I of the table is
// alternative I of the variant (alternatives may repeat a type).
template <typename Owner, typename Variant, typename... Cases>
struct Oneof {
  using owner = Owner;
  using variant_type = Variant;
  using member_type = std::optional<Variant>;
  static constexpr std::size_t case_count = sizeof...(Cases);
  static_assert(std::variant_size_v<Variant> == sizeof...(Cases), "one case per variant alternative");

  // The kind of case I.
  template <std::size_t I>
  using case_kind = std::conditional_t<
      std::is_same_v<typename std::tuple_element_t<I, std::tuple<Cases...>>::kind_tag, MessageCase>,
      kind::Message<std::variant_alternative_t<I, Variant>>,
      typename std::tuple_element_t<I, std::tuple<Cases...>>::kind_tag>;

  const char* name;
  member_type Owner::*member;
  std::tuple<Cases...> cases;

  constexpr std::uint32_t lowest_number() const {
    std::uint32_t low = 0xFFFFFFFF;
    std::apply([&](const auto&... c) { ((low = c.number < low ? c.number : low), ...); }, cases);
    return low;
  }
  constexpr bool has_number(std::uint32_t n) const {
    return std::apply([&](const auto&... c) { return ((c.number == n) || ...); }, cases);
  }
  template <std::size_t I>
  constexpr const auto& case_at() const {
    return std::get<I>(cases);
  }
  const member_type& get(const Owner& m) const { return m.*member; }
  member_type& get(Owner& m) const { return m.*member; }

  // Calls f(case, kind, value) for the set case; nothing when not set. The
  // case has number, field_name and case_name; kind is an object of the
  // case's kind type.
  template <typename F>
  void visit(const member_type& value, F&& f) const {
    if (!value) return;
    visit_at(*value, f, std::make_index_sequence<sizeof...(Cases)>{});
  }

 private:
  template <typename F, std::size_t... I>
  void visit_at(const Variant& v, F& f, std::index_sequence<I...>) const {
    ((v.index() == I ? (f(std::get<I>(cases), case_kind<I>{}, std::get<I>(v)), 0) : 0), ...);
  }
};

// The table of one message: its name (as decode errors show it) and its
// entries in text order.
template <typename T, typename... Entries>
struct MessageSchema {
  using message_type = T;
  static constexpr std::size_t size = sizeof...(Entries);
  const char* name;
  std::tuple<Entries...> entries;
};

template <typename T, typename... Entries>
constexpr MessageSchema<T, Entries...> message_schema(const char* name, Entries... entries) {
  return {name, {entries...}};
}

// Field factories, one per kind; Owner and the cardinality come from the
// member pointer.
#define TAMRIC_PROTO_FIELD_FACTORY(fn, Kind)                                           \
  template <typename Owner, typename Member>                                           \
  constexpr Field<Kind, Owner, Member> fn(std::uint32_t number, const char* name,     \
                                          Member Owner::*member) {                     \
    return {number, name, member};                                                     \
  }
TAMRIC_PROTO_FIELD_FACTORY(text, kind::Text)
TAMRIC_PROTO_FIELD_FACTORY(bytes, kind::Bytes)
TAMRIC_PROTO_FIELD_FACTORY(boolean, kind::Bool)
TAMRIC_PROTO_FIELD_FACTORY(uint32, kind::Uint32)
TAMRIC_PROTO_FIELD_FACTORY(uint64, kind::Uint64)
TAMRIC_PROTO_FIELD_FACTORY(int32, kind::Int32)
TAMRIC_PROTO_FIELD_FACTORY(int64, kind::Int64)
TAMRIC_PROTO_FIELD_FACTORY(sint32, kind::Sint32)
TAMRIC_PROTO_FIELD_FACTORY(sint64, kind::Sint64)
TAMRIC_PROTO_FIELD_FACTORY(fixed32, kind::Fixed32)
TAMRIC_PROTO_FIELD_FACTORY(fixed64, kind::Fixed64)
TAMRIC_PROTO_FIELD_FACTORY(sfixed32, kind::Sfixed32)
TAMRIC_PROTO_FIELD_FACTORY(sfixed64, kind::Sfixed64)
TAMRIC_PROTO_FIELD_FACTORY(float32, kind::Float)
TAMRIC_PROTO_FIELD_FACTORY(float64, kind::Double)
#undef TAMRIC_PROTO_FIELD_FACTORY

// An enumeration field: E (or optional/vector of E) is an enum class.
template <typename Owner, typename Member>
constexpr auto enumeration(std::uint32_t number, const char* name, Member Owner::*member) {
  return Field<kind::Enum<typename detail::element_of<Member>::type>, Owner, Member>{number, name, member};
}

// An embedded message field: std::optional<M> or std::vector<M>.
template <typename Owner, typename Member>
constexpr auto message(std::uint32_t number, const char* name, Member Owner::*member) {
  return Field<kind::Message<typename detail::element_of<Member>::type>, Owner, Member>{number, name, member};
}

// A map field, e.g. map<kind::Text, kind::Message<BytePair>>(6, "spare_pairs", &R::spare_pairs).
template <typename KeyKind, typename ValueKind, typename Owner>
constexpr auto map(std::uint32_t number, const char* name,
                   std::map<typename KeyKind::value_type, typename ValueKind::value_type> Owner::*member) {
  return MapField<KeyKind, ValueKind, Owner>{number, name, member};
}

// Oneof cases: a message case (the variant's alternative), or a scalar case
// of an explicit kind, e.g. scalar_case<kind::Text>(1, "failure", "Failure").
constexpr Case<MessageCase> message_case(std::uint32_t number, const char* field_name, const char* case_name) {
  return {number, field_name, case_name};
}
template <typename Kind>
constexpr Case<Kind> scalar_case(std::uint32_t number, const char* field_name, const char* case_name) {
  return {number, field_name, case_name};
}

template <typename Owner, typename Variant, typename... Cases>
constexpr Oneof<Owner, Variant, Cases...> oneof(const char* name, std::optional<Variant> Owner::*member,
                                               Cases... cases) {
  return {name, member, {cases...}};
}

// What an entry of a table is, for code that walks tables.
template <typename E>
inline constexpr bool is_field_v = false;
template <typename Kind, typename Owner, typename Member>
inline constexpr bool is_field_v<Field<Kind, Owner, Member>> = true;
template <typename E>
inline constexpr bool is_map_v = false;
template <typename K, typename V, typename Owner>
inline constexpr bool is_map_v<MapField<K, V, Owner>> = true;
template <typename E>
inline constexpr bool is_oneof_v = false;
template <typename Owner, typename Variant, typename... Cases>
inline constexpr bool is_oneof_v<Oneof<Owner, Variant, Cases...>> = true;

// Calls f(entry) for every entry of T's table, in text order. An entry is a
// Field (label, kind, number, name, get), a MapField or a Oneof (name, get,
// visit).
template <typename T, typename F>
void for_each_field(F&& f) {
  std::apply([&](const auto&... e) { (f(e), ...); }, schema<T>.entries);
}

template <typename E>
struct NamedValue {
  E value;
  const char* name;
};

// The names of an enumeration's values (for text forms); specialised once
// per enumeration:
//   template <> inline constexpr auto enum_names<ComputeNodeFormat> =
//       std::array{NamedValue<ComputeNodeFormat>{ComputeNodeFormat::Raw, "Raw"}, ...};
template <typename E>
inline constexpr std::array<NamedValue<E>, 0> enum_names{};

// The name of v, or nullptr for a number without a name.
template <typename E>
const char* enum_name(E v) {
  for (const auto& nv : enum_names<E>) {
    if (nv.value == v) return nv.name;
  }
  return nullptr;
}

}  // namespace tamric::proto
