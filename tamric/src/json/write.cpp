/*
 * Appends strings and keys to JSON output, escaping where needed. Each function first scans its
 * text: clean text is written by growing the output once and copying into the gap, while text with
 * a byte to escape goes through a small staging buffer. Output strings are extended before the
 * source is copied, so the texts passed in must not point into the output itself.
 */
#include "json/write.h"

#include <cstring>

#include "json/swar.h"

namespace tamric::json {

namespace {

// 0: as is; otherwise the escape letter, or 'u' for \u00xx.
constexpr char escape_of(unsigned char c) {
  // Bytes from 0x80 up and the slash fall to the default and give 0, so they are copied unchanged.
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

// With 256 entries, an unsigned char can index the table without a range check.
struct EscapeTable {
  char entry[256];
  constexpr EscapeTable() : entry() {
    for (int c = 0; c < 256; ++c) entry[c] = escape_of(static_cast<unsigned char>(c));
  }
};
constexpr EscapeTable kEscapes;

// Escaped output is gathered in a small buffer and appended a buffer at a
// time: one call on the string for a short text, however many escapes.
class Staging {
 public:
  // There is no destructor that flushes: whoever makes a `Staging` must call `flush` last, or the
  // buffered tail is lost.
  explicit Staging(std::string& out) : out_(out) {}
  Staging(const Staging&) = delete;
  Staging& operator=(const Staging&) = delete;

  void put(char c) {
    if (size_ == kSize) flush();
    buf_[size_++] = c;
  }
  void put(const char* p, std::size_t n) {
    // A piece that fits exactly, such as 56 bytes after 200, stays in the buffer; the next `put`
    // flushes it.
    if (size_ + n > kSize) return put_flushing(p, n);
    copy_bytes(buf_ + size_, p, n);
    size_ += n;
  }
  // The text with the bytes it must not hold as they are escaped.
  void put_escaped(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    const char* d = text.data();
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
      const auto c = static_cast<unsigned char>(d[i]);
      const char e = kEscapes.entry[c];
      if (e == 0) {
        // Byte i needs no escape here, so `end` is at least i + 1 and the loop moves on. For "ab",
        // a newline and "cd" it copies 0 to 2, escapes byte 2, then copies 3 to 5.
        const std::size_t end = swar::skip_unescaped(d, i, n);
        put(d + i, end - i);
        i = end;
        continue;
      }
      if (e == 'u') {
        const char escape[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
        put(escape, 6);
      } else {
        const char escape[2] = {'\\', e};
        put(escape, 2);
      }
      ++i;
    }
  }
  void flush() {
    out_.append(buf_, size_);
    size_ = 0;
  }

 private:
  [[gnu::noinline]] void put_flushing(const char* p, std::size_t n) {
    flush();
    // The buffer is empty now. More than 128 bytes go straight to the string; a shorter run is
    // kept to be joined with what follows.
    if (n > kSize / 2) {
      out_.append(p, n);
    } else {
      copy_bytes(buf_, p, n);
      size_ = n;
    }
  }

  static constexpr std::size_t kSize = 256;
  std::string& out_;
  std::size_t size_ = 0;
  char buf_[kSize];
};

}  // namespace

void append_string(std::string& out, std::string_view text) {
  if (swar::needs_escaping(text.data(), text.size())) {
    Staging staged(out);
    staged.put('"');
    staged.put_escaped(text);
    staged.put('"');
    return staged.flush();
  }
  // For "ab" this appends four quotes and the copy overwrites the middle two.
  char* p = append_quotes(out, text.size() + 2);
  copy_bytes(p + 1, text.data(), text.size());
}

void append_key(std::string& out, std::string_view name, char lead) {
  if (!swar::needs_escaping(name.data(), name.size())) return append_plain_key(out, name, lead);
  Staging staged(out);
  if (lead != '\0') staged.put(lead);
  staged.put('"');
  staged.put_escaped(name);
  staged.put("\":", 2);
  staged.flush();
}

// The name is copied unchecked on both paths, so it must satisfy `is_plain_name`; `text` may hold
// anything.
void append_plain_key_string(std::string& out, std::string_view name, char lead, std::string_view text) {
  if (swar::needs_escaping(text.data(), text.size())) {
    Staging staged(out);
    if (lead != '\0') staged.put(lead);
    staged.put('"');
    staged.put(name.data(), name.size());
    staged.put("\":\"", 3);
    staged.put_escaped(text);
    staged.put('"');
    return staged.flush();
  }
  // Six extra bytes are the lead, two quotes around the name, the colon and two around the text.
  char* p = append_quotes(out, name.size() + text.size() + (lead != '\0' ? 6 : 5));
  if (lead != '\0') *p++ = lead;
  copy_bytes(p + 1, name.data(), name.size());
  // Steps over the opening quote, the name and its closing quote to the byte that becomes the
  // colon; the text starts two further on.
  p += name.size() + 2;
  *p = ':';
  copy_bytes(p + 2, text.data(), text.size());
}

}  // namespace tamric::json
