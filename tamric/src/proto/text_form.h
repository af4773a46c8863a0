// The human-readable text forms of the data room family: one generic printer
// over the message tables. A message is a record of all its fields in table
// order (defaults included), a message field or a oneof an optional ("None" /
// "Some(...)"), a set oneof a case named as in its table, a repeated field a
// list, bytes a list of byte values, an enumeration its name or its number.
//
//   std::string text = "Expected: ";
//   proto::debug_text(commit, proto::Layout::SingleLine, text);
//   std::string room_text = proto::debug_text(room, proto::Layout::MultiLine);
//
// Only the data room family has text forms: the messages nested in DataRoom
// or ConfigurationCommit (worker configurations and driver messages have
// none; asking for one is a compile error). The sink is a std::string, which
// never refuses a write, so nothing here can fail.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "proto/configuration_commit.h"
#include "proto/data_room.h"
#include "proto/debug_writer.h"
#include "proto/schema.h"

namespace tamric::proto {

namespace detail {

template <typename Kind>
struct kind_message {
  using type = void;
};
template <typename M>
struct kind_message<kind::Message<M>> {
  using type = M;
};

template <typename T>
inline constexpr bool no_text_form = false;

template <typename From, typename To>
constexpr bool nests();

template <typename Kind, typename To>
constexpr bool kind_nests() {
  using M = typename kind_message<Kind>::type;
  if constexpr (std::is_void_v<M>) {
    return false;
  } else {
    return nests<M, To>();
  }
}

template <typename Entry, typename To>
struct entry_nests;
template <typename Kind, typename Owner, typename Member, typename To>
struct entry_nests<Field<Kind, Owner, Member>, To> {
  static constexpr bool value = kind_nests<Kind, To>();
};
template <typename K, typename V, typename Owner, typename To>
struct entry_nests<MapField<K, V, Owner>, To> {
  static constexpr bool value = kind_nests<V, To>();
};
template <typename Owner, typename Variant, typename... Cases, typename To>
struct entry_nests<Oneof<Owner, Variant, Cases...>, To> {
  static constexpr bool value = []<std::size_t... I>(std::index_sequence<I...>) {
    return (kind_nests<typename Oneof<Owner, Variant, Cases...>::template case_kind<I>, To>() || ...);
  }(std::make_index_sequence<sizeof...(Cases)>{});
};

template <typename Tuple, typename To>
struct any_entry_nests;
template <typename... Entries, typename To>
struct any_entry_nests<std::tuple<Entries...>, To> {
  static constexpr bool value = (entry_nests<Entries, To>::value || ...);
};

// Whether To is From or held anywhere inside it (the tables form no cycle
// in the family, so the walk ends).
template <typename From, typename To>
constexpr bool nests() {
  if constexpr (std::is_same_v<From, To>) {
    return true;
  } else {
    return any_entry_nests<std::remove_cvref_t<decltype(schema<From>.entries)>, To>::value;
  }
}

}  // namespace detail

// The messages that have a text form: DataRoom, ConfigurationCommit and
// everything they hold.
template <typename M>
concept HasTextForm = HasSchema<M> && (detail::nests<DataRoom, M>() || detail::nests<ConfigurationCommit, M>());

namespace detail {

// enum_names<E> in the form the writer takes.
template <typename E>
inline constexpr auto enum_text_names = [] {
  std::array<EnumName, enum_names<E>.size()> names{};
  for (std::size_t i = 0; i < names.size(); ++i) {
    names[i] = EnumName{static_cast<std::int32_t>(enum_names<E>[i].value), enum_names<E>[i].name};
  }
  return names;
}();

template <typename M>
void write_record(DebugWriter& w, const M& message);

template <typename Kind>
void write_value(DebugWriter& w, const typename Kind::value_type& v) {
  using V = typename Kind::value_type;
  if constexpr (!std::is_void_v<typename kind_message<Kind>::type>) {
    write_record(w, v);
  } else if constexpr (std::is_same_v<Kind, kind::Text>) {
    w.text(v);
  } else if constexpr (std::is_same_v<Kind, kind::Bytes>) {
    w.bytes(v);
  } else if constexpr (std::is_same_v<Kind, kind::Bool>) {
    w.boolean(v);
  } else if constexpr (std::is_enum_v<V>) {
    static_assert(std::is_same_v<std::underlying_type_t<V>, std::int32_t>, "enumerations are 32-bit");
    w.enumeration(static_cast<std::int32_t>(v), enum_text_names<V>);
  } else if constexpr (std::is_integral_v<V> && std::is_unsigned_v<V>) {
    w.number(v);
  } else if constexpr (std::is_integral_v<V>) {
    w.signed_number(v);
  } else {
    static_assert(no_text_form<Kind>, "fields of this kind have no text form");
  }
}

template <typename Kind, typename Owner, typename Member>
void write_entry(DebugWriter& w, const Field<Kind, Owner, Member>& f, const Owner& m) {
  const auto& v = f.get(m);
  constexpr Label label = Field<Kind, Owner, Member>::label;
  if constexpr (label == Label::Implicit) {
    write_value<Kind>(w, v);
  } else if constexpr (label == Label::Optional) {
    if (v) {
      w.some([&] { write_value<Kind>(w, *v); });
    } else {
      w.none();
    }
  } else {
    w.list(v, [&](const typename Kind::value_type& item) { write_value<Kind>(w, item); });
  }
}

template <typename K, typename V, typename Owner>
void write_entry(DebugWriter&, const MapField<K, V, Owner>&, const Owner&) {
  static_assert(no_text_form<K>, "map fields have no text form");
}

// A oneof is optional as a whole; a set one holds its case.
template <typename Owner, typename Variant, typename... Cases>
void write_entry(DebugWriter& w, const Oneof<Owner, Variant, Cases...>& f, const Owner& m) {
  const auto& v = f.get(m);
  if (!v) {
    w.none();
    return;
  }
  w.some([&] {
    f.visit(v, [&](const auto& c, auto kind, const auto& value) {
      w.variant_case(c.case_name, [&] { write_value<decltype(kind)>(w, value); });
    });
  });
}

// Every field, in table order: the tables list entries in text order.
template <typename M>
void write_record(DebugWriter& w, const M& message) {
  w.begin_record(schema<M>.name);
  for_each_field<M>([&](const auto& entry) {
    w.field(entry.name);
    write_entry(w, entry, message);
  });
  w.end_record();
}

}  // namespace detail

// Writes message as one value through w (for callers composing larger forms).
template <HasTextForm M>
void write_text_form(DebugWriter& w, const M& message) {
  detail::write_record(w, message);
}

// Appends the text form of message in the given layout to out.
template <HasTextForm M>
void debug_text(const M& message, Layout layout, std::string& out) {
  DebugWriter w(out, layout);
  write_text_form(w, message);
}

// The text form of message in the given layout.
template <HasTextForm M>
std::string debug_text(const M& message, Layout layout) {
  std::string out;
  debug_text(message, layout, out);
  return out;
}

// A list of commits: "[" + commits separated by ", " + "]".
void debug_text(std::span<const ConfigurationCommit> commits, Layout layout, std::string& out);
std::string debug_text(std::span<const ConfigurationCommit> commits, Layout layout);

// A data room and its commits: "(" + data room + ", " + list of commits + ")".
void debug_text(const DataRoom& room, std::span<const ConfigurationCommit> commits, Layout layout,
                std::string& out);
std::string debug_text(const DataRoom& room, std::span<const ConfigurationCommit> commits, Layout layout);

// The two forms called from outside the family are compiled once.
extern template void debug_text<DataRoom>(const DataRoom&, Layout, std::string&);
extern template void debug_text<ConfigurationCommit>(const ConfigurationCommit&, Layout, std::string&);
extern template std::string debug_text<DataRoom>(const DataRoom&, Layout);
extern template std::string debug_text<ConfigurationCommit>(const ConfigurationCommit&, Layout);

}  // namespace tamric::proto
