// The generic codec over message tables: exact size, encoder, length-
// delimited encoder, decoder and equality. Nothing here knows a message.
//
//   std::string bytes = proto::encode_length_delimited(room);
//   auto room = TRY(proto::decode_length_delimited<DataRoom>(bytes));
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "error.h"
#include "proto/decode_error.h"
#include "proto/kinds.h"
#include "proto/reader.h"
#include "proto/schema.h"
#include "proto/wire.h"

namespace tamric::proto {

namespace detail {

// Entry indices in wire order: ascending lowest field number, so that a oneof
// stands at the place of its lowest case number.
template <typename T>
constexpr auto wire_order() {
  constexpr auto& s = schema<T>;
  constexpr std::size_t n = std::remove_cvref_t<decltype(s)>::size;
  std::array<std::uint32_t, n> low{};
  std::apply(
      [&](const auto&... e) {
        std::size_t i = 0;
        ((low[i++] = e.lowest_number()), ...);
      },
      s.entries);
  std::array<std::size_t, n> order{};
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  // Insertion sort: stable, and constexpr.
  for (std::size_t i = 1; i < n; ++i) {
    for (std::size_t j = i; j > 0 && low[order[j]] < low[order[j - 1]]; --j) std::swap(order[j], order[j - 1]);
  }
  return order;
}

// The entries from the highest wire position to the lowest, for the writer,
// which works back to front.
template <typename T, typename F>
void for_each_in_reverse_wire_order(F&& f) {
  static constexpr auto order = wire_order<T>();
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (f(std::get<order[order.size() - 1 - I]>(schema<T>.entries)), ...);
  }(std::make_index_sequence<order.size()>{});
}

// --- size and encoding ---------------------------------------------------

template <typename Kind>
std::size_t value_size(std::uint32_t number, const typename Kind::value_type& v) {
  return key_size(number) + Kind::size(v);
}

// The writer works back to front: each value is written so that it ends at
// `end`, and the position where it begins is returned. An embedded message's
// body is thus written before its length, which is then known, so no size
// is computed twice however deep messages nest.
template <typename Kind>
char* write_value_back(char* end, std::uint32_t number, const typename Kind::value_type& v) {
  char* begin;
  if constexpr (requires { Kind::write_back(end, v); }) {
    begin = Kind::write_back(end, v);
  } else {
    begin = end - Kind::size(v);
    Kind::write(begin, v);
  }
  return write_varint_back(begin, field_key(number, Kind::wire));
}

template <typename Kind, typename Owner, typename Member>
std::size_t entry_size(const Field<Kind, Owner, Member>& f, const Owner& m) {
  const auto& v = f.get(m);
  if constexpr (Field<Kind, Owner, Member>::label == Label::Implicit) {
    return Kind::is_default(v) ? 0 : value_size<Kind>(f.number, v);
  } else if constexpr (Field<Kind, Owner, Member>::label == Label::Optional) {
    return v ? value_size<Kind>(f.number, *v) : 0;
  } else {
    std::size_t n = 0;
    for (const auto& item : v) n += value_size<Kind>(f.number, item);
    return n;
  }
}

template <typename Kind, typename Owner, typename Member>
char* write_entry_back(char* end, const Field<Kind, Owner, Member>& f, const Owner& m) {
  const auto& v = f.get(m);
  if constexpr (Field<Kind, Owner, Member>::label == Label::Implicit) {
    if (!Kind::is_default(v)) end = write_value_back<Kind>(end, f.number, v);
  } else if constexpr (Field<Kind, Owner, Member>::label == Label::Optional) {
    if (v) end = write_value_back<Kind>(end, f.number, *v);
  } else {
    for (auto item = v.rbegin(); item != v.rend(); ++item) end = write_value_back<Kind>(end, f.number, *item);
  }
  return end;
}

// Inside a map entry key and value follow the plain rules: left out when
// default.
template <typename K, typename V>
std::size_t map_entry_body_size(const typename K::value_type& key, const typename V::value_type& value) {
  return (K::is_default(key) ? 0 : value_size<K>(1, key)) + (V::is_default(value) ? 0 : value_size<V>(2, value));
}

template <typename K, typename V, typename Owner>
std::size_t entry_size(const MapField<K, V, Owner>& f, const Owner& m) {
  std::size_t n = 0;
  for (const auto& [key, value] : f.get(m)) {
    std::size_t body = map_entry_body_size<K, V>(key, value);
    n += key_size(f.number) + varint_size(body) + body;
  }
  return n;
}

template <typename K, typename V, typename Owner>
char* write_entry_back(char* end, const MapField<K, V, Owner>& f, const Owner& m) {
  const auto& entries = f.get(m);
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    const auto& [key, value] = *entry;
    char* entry_end = end;
    if (!V::is_default(value)) end = write_value_back<V>(end, 2, value);
    if (!K::is_default(key)) end = write_value_back<K>(end, 1, key);
    end = write_varint_back(end, static_cast<std::size_t>(entry_end - end));
    end = write_varint_back(end, field_key(f.number, WireType::LengthDelimited));
  }
  return end;
}

// A set case is always written, also when its value is default.
template <typename Owner, typename Variant, typename... Cases>
std::size_t entry_size(const Oneof<Owner, Variant, Cases...>& f, const Owner& m) {
  std::size_t n = 0;
  f.visit(f.get(m), [&](const auto& c, auto kind, const auto& v) { n = value_size<decltype(kind)>(c.number, v); });
  return n;
}

template <typename Owner, typename Variant, typename... Cases>
char* write_entry_back(char* end, const Oneof<Owner, Variant, Cases...>& f, const Owner& m) {
  f.visit(f.get(m), [&](const auto& c, auto kind, const auto& v) {
    end = write_value_back<decltype(kind)>(end, c.number, v);
  });
  return end;
}

template <typename M>
std::size_t table_body_size(const M& message) {
  std::size_t n = 0;
  std::apply([&](const auto&... e) { ((n += entry_size(e, message)), ...); }, schema<M>.entries);
  return n;
}

// Writes the body of message so that it ends at end; returns where it
// begins.
template <typename M>
char* table_write_body_back(char* end, const M& message) {
  for_each_in_reverse_wire_order<M>([&](const auto& e) { end = write_entry_back(end, e, message); });
  return end;
}

// A message declared TAMRIC_PROTO_COMPILED_ONCE runs its compiled functions;
// any other is compiled from its table here.
template <typename M>
std::size_t body_size(const M& message) {
  if constexpr (requires { proto_body_size(MessageTag<M>{}, message); }) {
    return proto_body_size(MessageTag<M>{}, message);
  } else {
    return table_body_size(message);
  }
}

template <typename M>
char* write_body_back(char* end, const M& message) {
  if constexpr (requires { proto_write_body_back(MessageTag<M>{}, end, message); }) {
    return proto_write_body_back(MessageTag<M>{}, end, message);
  } else {
    return table_write_body_back(end, message);
  }
}

// --- decoding ------------------------------------------------------------

template <typename Kind>
bool check_wire(Reader& r, WireType found) {
  if (found != Kind::wire) return r.wrong_wire_type(found, Kind::wire);
  return true;
}

template <typename Kind, typename Owner, typename Member>
bool merge_entry(Reader& r, const Field<Kind, Owner, Member>& f, Owner& m, std::uint32_t number, WireType type,
                 const std::uint8_t* message_limit, int budget) {
  auto& v = f.get(m);
  if constexpr (Field<Kind, Owner, Member>::label == Label::Repeated) {
    // Lists are written unpacked, but a packed run of numbers is read too.
    if constexpr (Kind::wire != WireType::LengthDelimited) {
      if (type == WireType::LengthDelimited) {
        std::size_t n = 0;
        if (!r.length(n)) return false;
        const std::uint8_t* limit = r.pos() + n;
        while (r.pos() < limit) {
          if (!Kind::read(r, v.emplace_back(), budget)) return false;
        }
        if (r.pos() != limit) return r.fail("delimited length exceeded");
        return true;
      }
    }
    if (!check_wire<Kind>(r, type)) return false;
    // The list is sized for all its entries in this message at its first
    // one, not grown (and moved) step by step.
    if (v.empty()) v.reserve(r.count_repeats(number, type, message_limit));
    return Kind::read(r, v.emplace_back(), budget);
  } else {
    if (!check_wire<Kind>(r, type)) return false;
    if constexpr (Field<Kind, Owner, Member>::label == Label::Optional) {
      if (!v) v.emplace();
      return Kind::read(r, *v, budget);
    } else {
      return Kind::read(r, v, budget);
    }
  }
}

template <typename K, typename V, typename Owner>
bool merge_entry(Reader& r, const MapField<K, V, Owner>& f, Owner& m, std::uint32_t, WireType type,
                 const std::uint8_t*, int budget) {
  if (type != WireType::LengthDelimited) return r.wrong_wire_type(type, WireType::LengthDelimited);
  if (budget <= 0) return r.fail("recursion limit reached");
  std::size_t n = 0;
  if (!r.length(n)) return false;
  const std::uint8_t* limit = r.pos() + n;
  typename K::value_type key{};
  typename V::value_type value{};
  while (r.pos() < limit) {
    std::uint32_t number;
    WireType t;
    if (!r.key(number, t)) return false;
    if (number == 1) {
      if (!check_wire<K>(r, t) || !K::read(r, key, budget - 1)) return false;
    } else if (number == 2) {
      if (!check_wire<V>(r, t) || !V::read(r, value, budget - 1)) return false;
    } else if (!r.skip(number, t, budget - 1)) {
      return false;
    }
  }
  if (r.pos() != limit) return r.fail("delimited length exceeded");
  f.get(m).insert_or_assign(std::move(key), std::move(value));
  return true;
}

// The case already set merges the occurrence; another case is replaced by a
// freshly decoded value.
template <typename Owner, typename Variant, typename... Cases>
bool merge_entry(Reader& r, const Oneof<Owner, Variant, Cases...>& f, Owner& m, std::uint32_t number,
                 WireType type, const std::uint8_t*, int budget) {
  using O = Oneof<Owner, Variant, Cases...>;
  auto& v = f.get(m);
  bool ok = false;
  auto try_case = [&]<std::size_t I>(std::integral_constant<std::size_t, I>) {
    if (f.template case_at<I>().number != number) return false;
    using Kind = typename O::template case_kind<I>;
    ok = [&] {
      if (!check_wire<Kind>(r, type)) return false;
      // Decoded in place: a failure abandons the whole message anyway.
      if (!v || v->index() != I) v.emplace(std::in_place_index<I>);
      return Kind::read(r, std::get<I>(*v), budget);
    }();
    return true;
  };
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (void)(try_case(std::integral_constant<std::size_t, I>{}) || ...);
  }(std::make_index_sequence<sizeof...(Cases)>{});
  return ok;
}

// Decodes fields up to limit into message; budget is the recursion budget
// of the fields' values.
template <typename M>
bool table_merge_fields(Reader& r, M& message, const std::uint8_t* limit, int budget) {
  while (r.pos() < limit) {
    std::uint32_t number;
    WireType type;
    if (!r.key(number, type)) return false;
    bool known = false;
    bool ok = true;
    std::apply(
        [&](const auto&... e) {
          ((!known && e.has_number(number)
                ? (known = true, ok = merge_entry(r, e, message, number, type, limit, budget),
                   ok ? 0 : (r.push_path(schema<M>.name, e.name), 0))
                : 0),
           ...);
        },
        schema<M>.entries);
    if (!known) ok = r.skip(number, type, budget);
    if (!ok) return false;
  }
  if (r.pos() != limit) return r.fail("delimited length exceeded");
  return true;
}

template <typename M>
bool merge_fields(Reader& r, M& message, const std::uint8_t* limit, int budget) {
  if constexpr (requires { proto_merge_fields(MessageTag<M>{}, r, message, limit, budget); }) {
    return proto_merge_fields(MessageTag<M>{}, r, message, limit, budget);
  } else {
    return table_merge_fields(r, message, limit, budget);
  }
}

template <typename M>
bool merge_embedded(Reader& r, M& message, int budget);

template <typename M>
bool table_equal(const M& a, const M& b) {
  return std::apply([&](const auto&... e) { return ((e.get(a) == e.get(b)) && ...); }, schema<M>.entries);
}

}  // namespace detail

// Exact size of the body of message (its fields, no length prefix).
template <HasSchema M>
std::size_t encoded_size(const M& message) {
  return detail::body_size(message);
}

// Appends the body of message to out.
template <HasSchema M>
void encode(const M& message, std::string& out) {
  std::size_t n = detail::body_size(message);
  std::size_t start = out.size();
  out.resize(start + n);
  char* begin = detail::write_body_back(out.data() + out.size(), message);
  if (begin != out.data() + start) panic("protobuf encoder wrote another size than it computed");
}

// The varint of the body size, then the body; sized first, allocated once.
template <HasSchema M>
std::string encode_length_delimited(const M& message) {
  std::size_t n = detail::body_size(message);
  std::string out;
  out.resize(varint_size(n) + n);
  char* begin = detail::write_body_back(out.data() + out.size(), message);
  if (begin != out.data() + varint_size(n)) panic("protobuf encoder wrote another size than it computed");
  write_varint(out.data(), n);
  return out;
}

// Reads a length varint, then exactly that many bytes as the message; bytes
// after them are ignored.
template <HasSchema M>
DecodeResult<M> decode_length_delimited(std::string_view bytes) {
  DecodeError error;
  const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes.data());
  Reader r(begin, begin + bytes.size(), &error);
  M message{};
  if (!detail::merge_embedded(r, message, kRecursionLimit)) return error;
  return message;
}

// Decodes a body without length prefix (all of bytes).
template <HasSchema M>
DecodeResult<M> decode(std::string_view bytes) {
  DecodeError error;
  const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes.data());
  Reader r(begin, begin + bytes.size(), &error);
  M message{};
  if (!detail::merge_fields(r, message, begin + bytes.size(), kRecursionLimit - 1)) return error;
  return message;
}

// Equality: every field equal; lists item by item, absent only equal to
// absent, a oneof only to the same case with an equal value.
template <HasSchema M>
bool operator==(const M& a, const M& b) {
  if constexpr (requires { proto_equal(MessageTag<M>{}, a, b); }) {
    return proto_equal(MessageTag<M>{}, a, b);
  } else {
    return detail::table_equal(a, b);
  }
}

namespace detail {

// The recursion check comes before the length, as the limit counts the
// message being entered.
template <typename M>
bool merge_embedded(Reader& r, M& message, int budget) {
  if (budget <= 0) return r.fail("recursion limit reached");
  std::size_t n = 0;
  if (!r.length(n)) return false;
  return merge_fields(r, message, r.pos() + n, budget - 1);
}

}  // namespace detail
}  // namespace tamric::proto

// The codec of a message compiled once: the size, the encoder, the decoder
// and the equality of M, compiled in the one .cpp that says
// TAMRIC_PROTO_COMPILE(M); (in namespace tamric::proto), and called by every
// other unit instead of being compiled there again. Declare it in M's header,
// after its table, in namespace tamric::proto. Worth it for the messages
// that many units encode or decode (a data room, a commit, a request).
#define TAMRIC_PROTO_COMPILED_ONCE(M)                                                                   \
  std::size_t proto_body_size(MessageTag<M>, const M& message);                                         \
  char* proto_write_body_back(MessageTag<M>, char* end, const M& message);                              \
  bool proto_merge_fields(MessageTag<M>, Reader& r, M& message, const std::uint8_t* limit, int budget); \
  bool proto_equal(MessageTag<M>, const M& a, const M& b)

#define TAMRIC_PROTO_COMPILE(M)                                                                          \
  std::size_t proto_body_size(MessageTag<M>, const M& message) { return detail::table_body_size(message); } \
  char* proto_write_body_back(MessageTag<M>, char* end, const M& message) {                              \
    return detail::table_write_body_back(end, message);                                                  \
  }                                                                                                      \
  bool proto_merge_fields(MessageTag<M>, Reader& r, M& message, const std::uint8_t* limit, int budget) {  \
    return detail::table_merge_fields(r, message, limit, budget);                                        \
  }                                                                                                      \
  bool proto_equal(MessageTag<M>, const M& a, const M& b) { return detail::table_equal(a, b); }          \
  static_assert(true)
