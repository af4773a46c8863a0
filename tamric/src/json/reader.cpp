#include "json/reader.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "codec/hex.h"
#include "codec/utf8.h"
#include "json/swar.h"

namespace tamric::json {

bool Reader::fail_at(std::size_t offset, std::string message) {
  std::size_t line = 1;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (data_[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  error_.message = std::move(message);
  error_.has_position = true;
  error_.line = line;
  error_.column = offset - line_start;
  return false;
}

bool Reader::fail_without_position(std::string message) {
  error_ = Error{std::move(message)};
  return false;
}

bool Reader::fail_too_deep() { return fail_peek("recursion limit exceeded"); }

bool Reader::parse_ident(const char* rest) {
  for (; *rest != '\0'; ++rest) {
    if (pos_ >= size_) return fail_here("EOF while parsing a value");
    char c = data_[pos_++];
    if (c != *rest) return fail_here("expected ident");
  }
  return true;
}

namespace {

// Whether the text at p holds the four bytes of `word`.
bool holds4(const char* p, const char* word) {
  std::uint32_t a, b;
  std::memcpy(&a, p, 4);
  std::memcpy(&b, word, 4);
  return a == b;
}

}  // namespace

// The whole literal in one comparison; byte by byte only to place an error.
bool Reader::parse_null() {
  if (size_ - pos_ >= 4 && holds4(data_ + pos_, "null")) {
    pos_ += 4;
    return true;
  }
  ++pos_;
  return parse_ident("ull");
}

bool Reader::parse_bool(bool& out) {
  if (data_[pos_] == 't') {
    out = true;
    if (size_ - pos_ >= 4 && holds4(data_ + pos_, "true")) {
      pos_ += 4;
      return true;
    }
    ++pos_;
    return parse_ident("rue");
  }
  out = false;
  if (size_ - pos_ >= 5 && holds4(data_ + pos_ + 1, "alse")) {
    pos_ += 5;
    return true;
  }
  ++pos_;
  return parse_ident("alse");
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool Reader::hex4(unsigned& value) {
  if (size_ - pos_ < 4) {
    pos_ = size_;
    return fail_here("EOF while parsing a string");
  }
  value = 0;
  bool ok = true;
  for (int k = 0; k < 4; ++k) {
    int d = codec::hex_digit_value(data_[pos_ + static_cast<std::size_t>(k)]);
    if (d < 0) ok = false;
    value = (value << 4) | static_cast<unsigned>(d < 0 ? 0 : d);
  }
  pos_ += 4;
  if (!ok) return fail_here("invalid escape");
  return true;
}

namespace {

// Bytes that end a run of plain text inside a string: the closing quote, a
// backslash, control bytes and the bytes of multi-byte UTF-8 sequences.
struct StringStops {
  bool stop[256];
  constexpr StringStops() : stop() {
    for (int c = 0; c < 256; ++c) stop[c] = c == '"' || c == '\\' || c < 0x20 || c >= 0x80;
  }
};
constexpr StringStops kStringStops;

}  // namespace

// Keep: the unescaped text (with paired surrogates insisted on): a string
// without escapes is named in place by *view; one with escapes is built in
// *buf, cleared at the first escape. Without Keep only the syntax is
// checked, as for a value that is skipped.
template <bool Keep>
bool Reader::scan_string(std::string* buf, std::string_view* view) {
  // Most strings are plain ASCII up to their closing quote: found here,
  // without the general scanner's setup.
  const std::size_t start = pos_ + 1;
  const std::size_t end = swar::skip_plain_ascii(data_, start, size_);
  if (end < size_ && data_[end] == '"') {
    if constexpr (Keep) *view = std::string_view(data_ + start, end - start);
    pos_ = end + 1;
    return true;
  }
  return scan_string_from<Keep>(end, buf, view);
}

// The general scanner, from `from` on (the bytes before it, back to the
// opening quote, are plain ASCII).
template <bool Keep>
bool Reader::scan_string_from(std::size_t from, std::string* buf, std::string_view* view) {
  const char* const data = data_;
  const std::size_t size = size_;
  const std::size_t start = pos_ + 1;  // after the opening quote
  std::size_t pos = from;
  std::size_t segment = start;
  bool escaped = false;
  const auto fail = [&](const char* message) {
    pos_ = pos;
    return fail_here(message);
  };
  for (;;) {
    pos = swar::skip_plain_ascii(data, pos, size);
    // The block scan stops at the closing quote unless near the end of input.
    if (pos >= size || data[pos] != '"') {
      while (pos < size && !kStringStops.stop[static_cast<unsigned char>(data[pos])]) ++pos;
      if (pos >= size) return fail("EOF while parsing a string");
    }
    auto c = static_cast<unsigned char>(data[pos]);
    if (c == '"') {
      if constexpr (Keep) {
        if (escaped) {
          buf->append(data + segment, pos - segment);
          *view = *buf;
        } else {
          *view = std::string_view(data + start, pos - start);
        }
      }
      pos_ = pos + 1;
      return true;
    }
    if (c < 0x20) {
      ++pos;
      return fail("control character (\\u0000-\\u001F) found while parsing a string");
    }
    if (c >= 0x80) {
      // One UTF-8 sequence; the error stands after the byte that breaks it.
      const codec::utf8::Lead lead = codec::utf8::lead(c);
      ++pos;
      if (lead.following == 0) return fail("invalid unicode code point");
      unsigned char lo = lead.second_min, hi = lead.second_max;
      for (unsigned k = 0; k < lead.following; ++k) {
        if (pos >= size) return fail("EOF while parsing a string");
        auto d = static_cast<unsigned char>(data[pos++]);
        if (d < lo || d > hi) return fail("invalid unicode code point");
        lo = 0x80;
        hi = 0xBF;
      }
      continue;
    }
    // Backslash escape.
    if constexpr (Keep) {
      if (!escaped) {
        buf->clear();
        escaped = true;
      }
      buf->append(data + segment, pos - segment);
    }
    ++pos;
    if (pos >= size) return fail("EOF while parsing a string");
    char e = data[pos++];
    char plain = 0;
    switch (e) {
      case '"': plain = '"'; break;
      case '\\': plain = '\\'; break;
      case '/': plain = '/'; break;
      case 'b': plain = '\b'; break;
      case 'f': plain = '\f'; break;
      case 'n': plain = '\n'; break;
      case 'r': plain = '\r'; break;
      case 't': plain = '\t'; break;
      case 'u': {
        unsigned n;
        pos_ = pos;
        if (!hex4(n)) return false;
        pos = pos_;
        if constexpr (Keep) {
          if (n >= 0xDC00 && n <= 0xDFFF) return fail("lone leading surrogate in hex escape");
          if (n >= 0xD800 && n <= 0xDBFF) {
            if (pos >= size) return fail("EOF while parsing a string");
            if (data[pos++] != '\\') return fail("unexpected end of hex escape");
            if (pos >= size) return fail("EOF while parsing a string");
            if (data[pos++] != 'u') return fail("unexpected end of hex escape");
            unsigned n2;
            pos_ = pos;
            if (!hex4(n2)) return false;
            pos = pos_;
            if (n2 < 0xDC00 || n2 > 0xDFFF) return fail("lone leading surrogate in hex escape");
            n = (((n - 0xD800) << 10) | (n2 - 0xDC00)) + 0x10000;
          }
          codec::utf8::append(*buf, n);
        }
        segment = pos;
        continue;
      }
      default:
        return fail("invalid escape");
    }
    if constexpr (Keep) *buf += plain;
    segment = pos;
  }
}

bool Reader::parse_string(std::string_view& out) { return scan_string<true>(&scratch_, &out); }

bool Reader::parse_string(std::string& out) {
  std::string_view view;
  if (!scan_string<true>(&out, &view)) return false;
  // Built in place when it held an escape; otherwise copied once (appended:
  // the text never lies inside the string, so assign's care for that is
  // not needed).
  if (view.data() != out.data()) {
    out.clear();
    out.append(view.data(), view.size());
  }
  return true;
}

namespace {

// Whether a literal that the converter found out of range is too large (as
// opposed to too small, which reads as zero): the power of ten of its first
// significant digit, with the exponent saturated.
bool literal_overflows(std::string_view lit) {
  std::size_t i = 0;
  if (i < lit.size() && lit[i] == '-') ++i;
  long long lead = 0;  // power of the first significant digit + 1
  bool found = false;
  long long int_digits = 0;
  for (; i < lit.size() && is_digit(lit[i]); ++i) {
    if (found || lit[i] != '0') {
      found = true;
      ++int_digits;
    }
  }
  lead = int_digits;
  if (i < lit.size() && lit[i] == '.') {
    ++i;
    for (; i < lit.size() && is_digit(lit[i]); ++i) {
      if (!found) {
        if (lit[i] == '0') {
          --lead;
        } else {
          found = true;
        }
      }
    }
  }
  if (!found) return false;
  long long exp = 0;
  bool neg = false;
  if (i < lit.size() && (lit[i] == 'e' || lit[i] == 'E')) {
    ++i;
    if (i < lit.size() && (lit[i] == '+' || lit[i] == '-')) neg = lit[i++] == '-';
    for (; i < lit.size(); ++i) {
      if (exp < 1000000000LL) exp = exp * 10 + (lit[i] - '0');
    }
  }
  return lead + (neg ? -exp : exp) > 0;
}

// All digits of a number literal (sign, point and exponent aside) as one
// integer; false when they exceed 64 bits.
bool gather_checked(std::string_view lit, std::uint64_t& digits) {
  digits = 0;
  for (char c : lit) {
    if (c == 'e' || c == 'E') break;
    if (!is_digit(c)) continue;
    if (__builtin_mul_overflow(digits, 10u, &digits) ||
        __builtin_add_overflow(digits, static_cast<unsigned>(c - '0'), &digits)) {
      return false;
    }
  }
  return true;
}

// Powers of ten that a double holds exactly.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A value whose digits and power of ten are both exact doubles rounds once,
// in the one multiplication or division, so it is the nearest double, as
// the general conversion would find. False when that does not hold.
bool exact_double(std::uint64_t digits, long long power, double& out) {
  if (digits > (std::uint64_t{1} << 53) || power < -22 || power > 22) return false;
  const auto d = static_cast<double>(digits);
  out = power >= 0 ? d * kExactPowers[power] : d / kExactPowers[-power];
  return true;
}

}  // namespace

// The syntax is checked and, with Convert, the value built in the same pass:
// the digits are gathered as they are read, and only a value beyond what a
// double or a 64-bit integer takes exactly is converted from its text.
template <bool Convert>
bool Reader::scan_number(Number* out) {
  const char* const data = data_;
  const std::size_t size = size_;
  const std::size_t start = pos_;
  std::size_t pos = pos_;
  const auto fail = [&](const char* message) {
    pos_ = pos;
    return fail_here(message);
  };
  const auto fail_next = [&](const char* message) {
    pos_ = pos;
    return fail_peek(message);
  };
  // All digits read, as one integer (modulo 2^64: up to 19 digits always
  // fit, and longer runs are counted again from the text).
  std::uint64_t digits = 0;
  long long fraction = 0;  // digits after the point
  const auto gather = [&](char c) {
    if constexpr (Convert) digits = digits * 10 + static_cast<unsigned>(c - '0');
  };
  std::size_t int_start = pos;  // the integer part's digits (none for a leading 0)
  std::size_t int_end = pos;
  bool negative = false;
  bool is_float = false;
  if (data[pos] == '-') {
    negative = true;
    ++pos;
    if (pos >= size) return fail("EOF while parsing a value");
  }
  char c = data[pos++];
  if (c == '0') {
    if (pos < size && is_digit(data[pos])) return fail_next("invalid number");
  } else if (c >= '1' && c <= '9') {
    gather(c);
    int_start = pos - 1;
    while (pos < size && is_digit(data[pos])) gather(data[pos++]);
    int_end = pos;
  } else {
    return fail("invalid number");
  }
  if (pos < size && data[pos] == '.') {
    is_float = true;
    ++pos;
    if (pos >= size) return fail_next("EOF while parsing a value");
    if (!is_digit(data[pos])) return fail_next("invalid number");
    while (pos < size && is_digit(data[pos])) {
      gather(data[pos++]);
      ++fraction;
    }
  }
  long long exponent = 0;
  if (pos < size && (data[pos] == 'e' || data[pos] == 'E')) {
    is_float = true;
    ++pos;
    bool exponent_negative = false;
    if (pos < size && (data[pos] == '+' || data[pos] == '-')) exponent_negative = data[pos++] == '-';
    if (pos >= size) return fail("EOF while parsing a value");
    c = data[pos++];
    if (!is_digit(c)) return fail("invalid number");
    exponent = c - '0';
    while (pos < size && is_digit(data[pos])) {
      // Saturated: far beyond any power a double reaches.
      if (exponent < 100000) exponent = exponent * 10 + (data[pos] - '0');
      ++pos;
    }
    if (exponent_negative) exponent = -exponent;
  }
  pos_ = pos;
  if constexpr (Convert) {
    bool overflow = false;  // the digits exceed 64 bits
    if (static_cast<long long>(int_end - int_start) + fraction > 19) {
      overflow = !gather_checked(std::string_view(data + start, pos - start), digits);
    }
    if (!is_float && !overflow) {
      if (!negative) {
        *out = Number::from_u64(digits);
        return true;
      }
      if (digits != 0 && digits <= (std::uint64_t{1} << 63)) {
        Number n;
        n.kind = Number::Kind::I64;
        n.i = digits == (std::uint64_t{1} << 63) ? INT64_MIN : -static_cast<std::int64_t>(digits);
        *out = n;
        return true;
      }
    }
    double value = 0;
    if (overflow || !exact_double(digits, exponent - fraction, value)) {
      const std::string_view lit(data + start, pos - start);
      auto res = std::from_chars(lit.data(), lit.data() + lit.size(), value);
      if (res.ec == std::errc::result_out_of_range || std::isinf(value)) {
        if (literal_overflows(lit)) return fail_here("number out of range");
        value = 0.0;
      }
      value = std::fabs(value);
    }
    *out = Number::from_f64(negative ? -value : value);
  }
  return true;
}

bool Reader::parse_number(Number& out) { return scan_number<true>(&out); }

int Reader::next_element_general(bool& first) {
  int c = peek();
  if (c < 0) return fail_peek("EOF while parsing a list") ? 0 : -1;
  if (c == ']') return 0;
  if (first) {
    first = false;
    return 1;
  }
  if (c != ',') return fail_peek("expected `,` or `]`") ? 0 : -1;
  ++pos_;
  c = peek();
  if (c == ']') return fail_peek("trailing comma") ? 0 : -1;
  if (c < 0) return fail_peek("EOF while parsing a value") ? 0 : -1;
  return 1;
}

bool Reader::end_array_general() {
  int c = peek();
  if (c == ']') {
    ++pos_;
    leave();
    return true;
  }
  if (c == ',') {
    ++pos_;
    if (peek() == ']') return fail_peek("trailing comma");
    return fail_peek("trailing characters");
  }
  if (c < 0) return fail_peek("EOF while parsing a list");
  return fail_peek("trailing characters");
}

int Reader::next_key_general(bool& first, std::string_view& key) {
  int c = peek();
  if (c == '}') return 0;
  if (c < 0) return fail_peek("EOF while parsing an object") ? 0 : -1;
  if (first) {
    first = false;
  } else if (c == ',') {
    ++pos_;
    c = peek();
  } else {
    return fail_peek("expected `,` or `}`") ? 0 : -1;
  }
  if (c == '"') return parse_string(key) ? 1 : -1;
  if (c == '}') return fail_peek("trailing comma") ? 0 : -1;
  if (c < 0) return fail_peek("EOF while parsing a value") ? 0 : -1;
  return fail_peek("key must be a string") ? 0 : -1;
}

bool Reader::parse_colon_general() {
  int c = peek();
  if (c == ':') {
    ++pos_;
    return true;
  }
  if (c < 0) return fail_peek("EOF while parsing an object");
  return fail_peek("expected `:`");
}

bool Reader::end_object_general() {
  int c = peek();
  if (c == '}') {
    ++pos_;
    leave();
    return true;
  }
  if (c == ',') return fail_peek("trailing comma");
  if (c < 0) return fail_peek("EOF while parsing an object");
  return fail_peek("trailing characters");
}

bool Reader::describe_value(std::string& found) {
  int c = peek();
  switch (c) {
    case -1:
      return fail_peek("EOF while parsing a value");
    case 'n':
      if (!parse_null()) return false;
      found = "null";
      return true;
    case 't':
    case 'f': {
      bool b;
      if (!parse_bool(b)) return false;
      found = b ? "boolean `true`" : "boolean `false`";
      return true;
    }
    case '"': {
      std::string_view s;
      if (!parse_string(s)) return false;
      found = "string " + debug_quote(s);
      return true;
    }
    case '[':
      found = "sequence";
      return true;
    case '{':
      found = "map";
      return true;
    default:
      if (c == '-' || (c >= '0' && c <= '9')) {
        Number n;
        if (!parse_number(n)) return false;
        found = describe_number(n);
        return true;
      }
      return fail_peek("expected value");
  }
}

bool Reader::invalid_type(std::string_view expected) {
  std::string found;
  if (!describe_value(found)) return false;
  return fail_here("invalid type: " + found + ", expected " + std::string(expected));
}

bool Reader::finish() {
  if (peek() >= 0) return fail_peek("trailing characters");
  return true;
}

bool Reader::skip_value() {
  // Open containers, innermost last; '[' or '{'.
  std::string& stack = skip_stack_;
  stack.clear();
  for (;;) {
    int c = peek();
    bool opened = false;
    switch (c) {
      case -1:
        return fail_peek("EOF while parsing a value");
      case 'n':
        if (!parse_null()) return false;
        break;
      case 't':
      case 'f': {
        bool b;
        if (!parse_bool(b)) return false;
        break;
      }
      case '"':
        if (!scan_string<false>(nullptr, nullptr)) return false;
        break;
      case '[':
      case '{':
        ++pos_;
        stack += static_cast<char>(c);
        opened = true;
        break;
      default:
        if (c == '-' || (c >= '0' && c <= '9')) {
          if (!scan_number<false>(nullptr)) return false;
          break;
        }
        return fail_peek("expected value");
    }
    // Close what ends here; stop at a comma (next element or member) or at
    // the first element of a container just opened.
    bool accept_comma = !opened;
    if (stack.empty()) return true;
    for (;;) {
      char frame = stack.back();
      c = peek();
      if (c == ',' && accept_comma) {
        ++pos_;
        break;
      }
      if ((c == ']' && frame == '[') || (c == '}' && frame == '{')) {
        ++pos_;
        stack.pop_back();
        if (stack.empty()) return true;
        accept_comma = true;
        continue;
      }
      if (c < 0) return fail_peek(frame == '[' ? "EOF while parsing a list" : "EOF while parsing an object");
      if (accept_comma) return fail_peek(frame == '[' ? "expected `,` or `]`" : "expected `,` or `}`");
      break;
    }
    if (stack.back() == '{') {
      c = peek();
      if (c < 0) return fail_peek("EOF while parsing an object");
      if (c != '"') return fail_peek("key must be a string");
      if (!scan_string<false>(nullptr, nullptr)) return false;
      c = peek();
      if (c < 0) return fail_peek("EOF while parsing an object");
      if (c != ':') return fail_peek("expected `:`");
      ++pos_;
    }
  }
}

}  // namespace tamric::json
