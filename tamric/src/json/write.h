// Compact JSON output: the string escaping shared by every writer, and the
// pieces the generic writer appends with as few calls on the string as it
// can (each call costs about as much as copying a short text).
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace tamric::json {

// Appends the text between double quotes: \" \\ \b \f \n \r \t, other bytes
// below 0x20 as \u00xx (lower-case hex), everything else as it is.
void append_string(std::string& out, std::string_view text);

// Whether a name is ASCII that JSON text holds as it is (no byte to
// escape): such a name is written, and recognised in the text, by copying
// and comparing its bytes. Decided when a schema is made.
constexpr bool is_plain_name(std::string_view name) {
  for (char c : name) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b >= 0x80 || c == '"' || c == '\\') return false;
  }
  return true;
}

// Copies n bytes (what memcpy does), short runs without a call.
inline void copy_bytes(char* to, const char* from, std::size_t n) {
  if (n >= 8 && n <= 16) {
    std::uint64_t a, b;
    std::memcpy(&a, from, 8);
    std::memcpy(&b, from + n - 8, 8);
    std::memcpy(to, &a, 8);
    std::memcpy(to + n - 8, &b, 8);
  } else if (n >= 4 && n < 8) {
    std::uint32_t a, b;
    std::memcpy(&a, from, 4);
    std::memcpy(&b, from + n - 4, 4);
    std::memcpy(to, &a, 4);
    std::memcpy(to + n - 4, &b, 4);
  } else if (n < 4) {
    for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
  } else {
    std::memcpy(to, from, n);
  }
}

// Appends n double quotes and returns where they start, for the caller to
// overwrite all but the quotes it keeps: a whole piece in one call.
inline char* append_quotes(std::string& out, std::size_t n) {
  out.append(n, '"');
  return out.data() + (out.size() - n);
}

// `"name":`, preceded by `lead` unless it is '\0' ('{' before the first
// member of an object, ',' before the others), the name escaped as
// append_string does.
void append_key(std::string& out, std::string_view name, char lead);

// The same for a name that is_plain_name.
inline void append_plain_key(std::string& out, std::string_view name, char lead) {
  char* p = append_quotes(out, name.size() + (lead != '\0' ? 4 : 3));
  if (lead != '\0') *p++ = lead;
  copy_bytes(p + 1, name.data(), name.size());
  p[name.size() + 2] = ':';
}

// append_plain_key followed by append_string(text), in one piece when the
// text needs no escaping either.
void append_plain_key_string(std::string& out, std::string_view name, char lead, std::string_view text);

// An integer in decimal.
template <typename I>
void append_integer(std::string& out, I value) {
  static_assert(std::is_integral_v<I>);
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, static_cast<std::size_t>(res.ptr - buf));
}

}  // namespace tamric::json
