// Reading and writing records over their schema: object and array forms.
#pragma once

#include <array>
#include <string>
#include <tuple>
#include <utility>

#include "json/codec.h"

namespace tamric::json {

// --- records -------------------------------------------------------------------------

namespace detail {

// Picks the reader at compile time: a member without its own codec goes through json::read for its
// field type, any other through the codec stored in its spec. The result is passed on unchanged,
// so false ends the whole record.
template <typename M, typename T>
bool read_member(const M& m, Reader& r, T& out) {
  if constexpr (std::is_same_v<typename M::Codec, NoCodec>) {
    return json::read(r, out.*(m.ptr));
  } else {
    return m.codec.read(r, out.*(m.ptr));
  }
}

template <typename M, typename T>
bool read_member(const M& m, ValueIn& in, const Value& v, T& out) {
  if constexpr (std::is_same_v<typename M::Codec, NoCodec>) {
    return json::read(in, v, out.*(m.ptr));
  } else {
    return m.codec.read(in, v, out.*(m.ptr));
  }
}

// The index of the member named `key`, or N. Texts usually list members in
// the schema's order, so the one after the last found is tried first, then
// the schema's name index.
template <std::size_t N>
std::size_t find_member(const std::array<std::string_view, N>& names, const NameIndex<N>& lookup,
                        std::string_view key, std::size_t hint) {
  // `hint` can lie past the last name, after the last member or an unknown key, so it is checked
  // before indexing. With names a, b, c and b just found, hint is 2 and c matches without a
  // lookup.
  if (hint < N && same_name(names[hint], key)) return hint;
  return lookup.find(names, key);
}

// After the members were read: the first missing required member's index
// (or N); absent optional members are reset, defaulted ones take their
// default.
template <typename Schema, typename T, std::size_t N>
std::size_t settle_absent(const Schema& s, T& out, const std::array<bool, N>& seen) {
  // N doubles as "nothing missing". The walk goes on after the first missing member, so later
  // absent ones are still reset or defaulted, and the lowest schema index is reported whatever the
  // order in the text.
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

// The first character decides between object and array form. Members are stored into `out` as they
// are read, so after a false return it may be partly filled.
template <typename... Ms>
template <typename T, typename Name>
bool RecordSchema<Ms...>::read_as(Reader& r, T& out, const Name& expecting) const {
  // A lambda, so that the text is built only when a length error needs it.
  const auto expecting_elements = [&] { return with_element_count(expecting(), size); };
  int c = r.peek();
  std::array<bool, size> seen{};
  if (c == '{') {
    if (!r.begin_object()) return false;
    bool first = true;
    std::size_t hint = 0;
    for (;;) {
      std::size_t index;
      // Comparing the expected name directly with the text is limited to plain names. On a
      // mismatch the key is read by next_key, with the same `first`, and looked up.
      if (names_plain && hint < size && r.next_key_is(first, names[hint])) {
        index = hint;
      } else {
        std::string_view key;
        int k = r.next_key(first, key);
        if (k < 0) return false;
        if (k == 0) break;
        index = detail::find_member(names, lookup, key, hint);
      }
      // After an unknown key index equals size, so hint becomes size + 1; the guess is then
      // skipped and the following key goes through the name index.
      hint = index + 1;
      if (index == size) {
        if (!r.parse_colon() || !r.skip_value()) return false;
        continue;
      }
      // Checked before the second value is read, so that value never overwrites the first. Unknown
      // names have already been skipped above and may repeat.
      if (seen[index]) return r.fail_here("duplicate field `" + std::string(names[index]) + "`");
      seen[index] = true;
      if (!r.parse_colon()) return false;
      // The index is known only at run time, while std::get needs a constant and each member has
      // its own type; dispatch hands the lambda the index as a type.
      bool ok = detail::dispatch<size>(index, [&](auto i) {
        return detail::read_member(std::get<decltype(i)::value>(members), r, out);
      });
      if (!ok) return false;
    }
    if (!r.end_object()) return false;
    // Runs only once the object has closed, so an error in its ending is reported ahead of a
    // missing field.
    std::size_t missing = detail::settle_absent(*this, out, seen);
    if (missing != size) return r.fail_here("missing field `" + std::string(names[missing]) + "`");
    return true;
  }
  if (c == '[') {
    if (!r.begin_array()) return false;
    bool first = true;
    std::size_t read_count = 0;
    bool ended = false;
    // At most `size` elements are read here; what follows them is left to end_array. Once the
    // array has ended, next_element is not called again.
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
        return detail::read_member(std::get<decltype(i)::value>(members), r, out);
      });
      if (!ok) return false;
    }
    // Elements left out at the end: defaulted members take their default;
    // any other member makes the array too short.
    std::size_t short_at = size;
    // For a required, a defaulted and a required member, the text [1] reads the first, defaults
    // the second and stops at the third: short_at is 2, giving "invalid length 2" although one
    // element was present.
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (
          [&] {
            if (seen[I] || short_at != size) return;
            const auto& m = std::get<I>(members);
            if constexpr (std::decay_t<decltype(m)>::kind == MemberKind::Defaulted) {
              out.*(m.ptr) = m.default_value();
            } else if constexpr (std::decay_t<decltype(m)>::kind == MemberKind::OptionalAtArrayEnd) {
              (out.*(m.ptr)).reset();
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

// Follows the same rules as the text reader, but over an already parsed value, so an unknown
// member needs no skipping of its contents.
template <typename... Ms>
template <typename T, typename Name>
bool RecordSchema<Ms...>::read_as(ValueIn& in, const Value& v, T& out, const Name& expecting) const {
  const auto expecting_elements = [&] { return with_element_count(expecting(), size); };
  std::array<bool, size> seen{};
  if (v.is_object()) {
    std::size_t hint = 0;
    for (const auto& m : v.as_object()) {
      std::size_t index = detail::find_member(names, lookup, m.key, hint);
      hint = index + 1;
      if (index == size) continue;
      if (seen[index]) return in.fail("duplicate field `" + std::string(names[index]) + "`");
      seen[index] = true;
      bool ok = detail::dispatch<size>(index, [&](auto i) {
        return detail::read_member(std::get<decltype(i)::value>(members), in, m.value, out);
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
    // A return inside the lambda ends only the step for one member, so `ok` and `short_at` are
    // what turn the remaining steps into no-ops after a failure.
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (
          [&] {
            if (!ok || short_at != size) return;
            const auto& m = std::get<I>(members);
            if (I < items.size()) {
              ok = detail::read_member(m, in, items[I], out);
            } else if constexpr (std::decay_t<decltype(m)>::kind == MemberKind::Defaulted) {
              out.*(m.ptr) = m.default_value();
            } else if constexpr (std::decay_t<decltype(m)>::kind == MemberKind::OptionalAtArrayEnd) {
              (out.*(m.ptr)).reset();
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
    // Tested after the members were read, so a bad element is reported before the excess length.
    // Three items for two members give "invalid length 3, expected 2 elements in sequence",
    // without the record's name.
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
  // The opening brace travels as the lead of the first key. If no member is written, lead is still
  // '{' and the brace is added here, which yields {}.
  char lead = '{';
  write_fields(out, value, lead);
  if (lead == '{') out += '{';
  out += '}';
}

template <typename... Ms>
template <typename T>
void RecordSchema<Ms...>::write_members(std::string& out, const T& value, bool& first) const {
  // A lead of '\0' stands for no separator. If it comes back unchanged nothing was written, so
  // `first` stays true and the caller's next member gets no comma.
  char lead = first ? '\0' : ',';
  write_fields(out, value, lead);
  first = lead == '\0';
}

template <typename... Ms>
template <typename T>
void RecordSchema<Ms...>::write_fields(std::string& out, const T& value, char& lead) const {
  std::apply(
      [&](const auto&... m) {
        (
            [&] {
              using M = std::decay_t<decltype(m)>;
              using F = typename M::Field;
              const auto& field = value.*(m.ptr);
              // Leaving before `lead` is touched lets the next written member take over the
              // opening character, so an omitted first member leaves no stray comma.
              if constexpr (M::kind == MemberKind::Omittable) {
                if (!field) return;
              }
              constexpr bool plain_codec = std::is_same_v<typename M::Codec, NoCodec>;
              if constexpr (plain_codec && std::is_same_v<F, std::string>) {
                // Key and string value are appended in one call. This holds only without a codec,
                // since a codec must produce the value itself.
                if (names_plain) {
                  append_plain_key_string(out, m.name, lead, field);
                  lead = ',';
                  return;
                }
              } else if constexpr (plain_codec && std::is_same_v<F, std::optional<std::string>>) {
                // An optional string that is not set falls through to the general path below,
                // which writes the key and leaves the empty value to json::write.
                if (names_plain && field) {
                  append_plain_key_string(out, m.name, lead, *field);
                  lead = ',';
                  return;
                }
              }
              if (names_plain) {
                append_plain_key(out, m.name, lead);
              } else {
                append_key(out, m.name, lead);
              }
              lead = ',';
              if constexpr (plain_codec) {
                json::write(out, field);
              } else {
                m.codec.write(out, field);
              }
            }(),
            ...);
      },
      members);
}

}  // namespace tamric::json
