// Compact JSON output: the string escaping shared by every writer, and the
// pieces the generic writer appends with as few calls on the string as it
// can (each call costs about as much as copying a short text).
#pragma once

#include <charconv>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace tamric::json {

// Appends the text between double quotes: \" \\ \b \f \n \r \t, other bytes
// below 0x20 as \u00xx (lower-case hex), everything else as it is.
void append_string(std::string& out, std::string_view text);

// Whether a text is written as it is (no byte to escape); for names known
// when a schema is made.
constexpr bool is_plain_text(std::string_view text) {
  for (char c : text) {
    if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
  }
  return true;
}

// Appends n double quotes and returns where they start, for the caller to
// overwrite all but the quotes it keeps: a whole piece in one call.
char* append_quotes(std::string& out, std::size_t n);

// `"name":`, preceded by `lead` unless it is '\0' ('{' before the first
// member of an object, ',' before the others), the name escaped as
// append_string does.
void append_key(std::string& out, std::string_view name, char lead);

// The same for a name that is_plain_text.
inline void append_plain_key(std::string& out, std::string_view name, char lead) {
  char* p = append_quotes(out, name.size() + (lead != '\0' ? 4 : 3));
  if (lead != '\0') *p++ = lead;
  std::memcpy(p + 1, name.data(), name.size());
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
