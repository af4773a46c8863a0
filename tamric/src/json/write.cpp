#include "json/write.h"

#include <cstring>

#include "json/swar.h"

namespace tamric::json {

namespace {

// 0: as is; otherwise the escape letter, or 'u' for \u00xx.
constexpr char escape_of(unsigned char c) {
  switch (c) {
    case '"': return '"';
    case '\\': return '\\';
    case '\b': return 'b';
    case '\f': return 'f';
    case '\n': return 'n';
    case '\r': return 'r';
    case '\t': return 't';
    default: return c < 0x20 ? 'u' : 0;
  }
}

struct EscapeTable {
  char entry[256];
  constexpr EscapeTable() : entry() {
    for (int c = 0; c < 256; ++c) entry[c] = escape_of(static_cast<unsigned char>(c));
  }
};
constexpr EscapeTable kEscapes;

void append_escaped(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.reserve(out.size() + text.size() + 2);
  out += '"';
  std::size_t run = 0;
  std::size_t i = 0;
  for (;;) {
    i = swar::skip_unescaped(text.data(), i, text.size());
    while (i < text.size() && kEscapes.entry[static_cast<unsigned char>(text[i])] == 0) ++i;
    if (i == text.size()) break;
    const char e = kEscapes.entry[static_cast<unsigned char>(text[i])];
    out.append(text.data() + run, i - run);
    run = ++i;
    if (e == 'u') {
      const auto c = static_cast<unsigned char>(text[i - 1]);
      const char escape[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
      out.append(escape, 6);
    } else {
      const char escape[2] = {'\\', e};
      out.append(escape, 2);
    }
  }
  out.append(text.data() + run, text.size() - run);
  out += '"';
}

}  // namespace

char* append_quotes(std::string& out, std::size_t n) {
  out.append(n, '"');
  return out.data() + (out.size() - n);
}

void append_string(std::string& out, std::string_view text) {
  if (swar::needs_escaping(text.data(), text.size())) return append_escaped(out, text);
  char* p = append_quotes(out, text.size() + 2);
  std::memcpy(p + 1, text.data(), text.size());
}

void append_key(std::string& out, std::string_view name, char lead) {
  if (!swar::needs_escaping(name.data(), name.size())) return append_plain_key(out, name, lead);
  if (lead != '\0') out += lead;
  append_escaped(out, name);
  out += ':';
}

void append_plain_key_string(std::string& out, std::string_view name, char lead, std::string_view text) {
  if (swar::needs_escaping(text.data(), text.size())) {
    append_plain_key(out, name, lead);
    return append_escaped(out, text);
  }
  char* p = append_quotes(out, name.size() + text.size() + (lead != '\0' ? 6 : 5));
  if (lead != '\0') *p++ = lead;
  std::memcpy(p + 1, name.data(), name.size());
  p += name.size() + 2;
  *p = ':';
  std::memcpy(p + 2, text.data(), text.size());
}

}  // namespace tamric::json
