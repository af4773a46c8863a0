#include "json/reader.h"

#include <charconv>
#include <cmath>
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

bool Reader::enter() {
  if (++depth_ >= max_depth_) return fail_peek("recursion limit exceeded");
  return true;
}

bool Reader::parse_ident(const char* rest) {
  for (; *rest != '\0'; ++rest) {
    if (pos_ >= size_) return fail_here("EOF while parsing a value");
    char c = data_[pos_++];
    if (c != *rest) return fail_here("expected ident");
  }
  return true;
}

bool Reader::parse_null() {
  ++pos_;
  return parse_ident("ull");
}

bool Reader::parse_bool(bool& out) {
  if (data_[pos_++] == 't') {
    out = true;
    return parse_ident("rue");
  }
  out = false;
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

// Keep: build the unescaped text (and insist on paired surrogates); else only
// check the syntax, as for a value that is skipped.
template <bool Keep>
bool Reader::scan_string(std::string_view* out) {
  ++pos_;  // opening quote
  std::size_t start = pos_;
  std::size_t segment = pos_;
  bool escaped = false;
  if constexpr (Keep) scratch_.clear();
  for (;;) {
    pos_ = swar::skip_plain_ascii(data_, pos_, size_);
    while (pos_ < size_) {
      auto c = static_cast<unsigned char>(data_[pos_]);
      if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
      ++pos_;
    }
    if (pos_ >= size_) return fail_here("EOF while parsing a string");
    auto c = static_cast<unsigned char>(data_[pos_]);
    if (c == '"') {
      if constexpr (Keep) {
        if (escaped) {
          scratch_.append(data_ + segment, pos_ - segment);
          *out = scratch_;
        } else {
          *out = std::string_view(data_ + start, pos_ - start);
        }
      }
      ++pos_;
      return true;
    }
    if (c < 0x20) {
      ++pos_;
      return fail_here("control character (\\u0000-\\u001F) found while parsing a string");
    }
    if (c >= 0x80) {
      // One UTF-8 sequence; the error stands after the byte that breaks it.
      const codec::utf8::Lead lead = codec::utf8::lead(c);
      ++pos_;
      if (lead.following == 0) return fail_here("invalid unicode code point");
      unsigned char lo = lead.second_min, hi = lead.second_max;
      for (unsigned k = 0; k < lead.following; ++k) {
        if (pos_ >= size_) return fail_here("EOF while parsing a string");
        auto d = static_cast<unsigned char>(data_[pos_++]);
        if (d < lo || d > hi) return fail_here("invalid unicode code point");
        lo = 0x80;
        hi = 0xBF;
      }
      continue;
    }
    // Backslash escape.
    if constexpr (Keep) {
      scratch_.append(data_ + segment, pos_ - segment);
      escaped = true;
    }
    ++pos_;
    if (pos_ >= size_) return fail_here("EOF while parsing a string");
    char e = data_[pos_++];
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
        if (!hex4(n)) return false;
        if constexpr (Keep) {
          if (n >= 0xDC00 && n <= 0xDFFF) return fail_here("lone leading surrogate in hex escape");
          if (n >= 0xD800 && n <= 0xDBFF) {
            if (pos_ >= size_) return fail_here("EOF while parsing a string");
            if (data_[pos_++] != '\\') return fail_here("unexpected end of hex escape");
            if (pos_ >= size_) return fail_here("EOF while parsing a string");
            if (data_[pos_++] != 'u') return fail_here("unexpected end of hex escape");
            unsigned n2;
            if (!hex4(n2)) return false;
            if (n2 < 0xDC00 || n2 > 0xDFFF) return fail_here("lone leading surrogate in hex escape");
            n = (((n - 0xD800) << 10) | (n2 - 0xDC00)) + 0x10000;
          }
          codec::utf8::append(scratch_, n);
        }
        segment = pos_;
        continue;
      }
      default:
        return fail_here("invalid escape");
    }
    if constexpr (Keep) scratch_ += plain;
    segment = pos_;
  }
}

bool Reader::parse_string(std::string_view& out) { return scan_string<true>(&out); }

bool Reader::scan_number(bool& is_float) {
  is_float = false;
  if (data_[pos_] == '-') {
    ++pos_;
    if (pos_ >= size_) return fail_here("EOF while parsing a value");
  }
  char c = data_[pos_++];
  if (c == '0') {
    if (pos_ < size_ && is_digit(data_[pos_])) return fail_peek("invalid number");
  } else if (c >= '1' && c <= '9') {
    while (pos_ < size_ && is_digit(data_[pos_])) ++pos_;
  } else {
    return fail_here("invalid number");
  }
  if (pos_ < size_ && data_[pos_] == '.') {
    is_float = true;
    ++pos_;
    if (pos_ >= size_) return fail_peek("EOF while parsing a value");
    if (!is_digit(data_[pos_])) return fail_peek("invalid number");
    while (pos_ < size_ && is_digit(data_[pos_])) ++pos_;
  }
  if (pos_ < size_ && (data_[pos_] == 'e' || data_[pos_] == 'E')) {
    is_float = true;
    ++pos_;
    if (pos_ < size_ && (data_[pos_] == '+' || data_[pos_] == '-')) ++pos_;
    if (pos_ >= size_) return fail_here("EOF while parsing a value");
    if (!is_digit(data_[pos_++])) return fail_here("invalid number");
    while (pos_ < size_ && is_digit(data_[pos_])) ++pos_;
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

}  // namespace

bool Reader::parse_number(Number& out) {
  std::size_t start = pos_;
  bool is_float;
  if (!scan_number(is_float)) return false;
  std::string_view lit(data_ + start, pos_ - start);
  bool negative = lit[0] == '-';
  if (!is_float) {
    std::string_view digits = negative ? lit.substr(1) : lit;
    std::uint64_t mag = 0;
    auto res = std::from_chars(digits.data(), digits.data() + digits.size(), mag);
    if (res.ec == std::errc()) {
      if (!negative) {
        out = Number::from_u64(mag);
        return true;
      }
      if (mag != 0 && mag <= (std::uint64_t{1} << 63)) {
        Number n;
        n.kind = Number::Kind::I64;
        n.i = mag == (std::uint64_t{1} << 63) ? INT64_MIN : -static_cast<std::int64_t>(mag);
        out = n;
        return true;
      }
    }
  }
  double value = 0;
  auto res = std::from_chars(lit.data(), lit.data() + lit.size(), value);
  if (res.ec == std::errc::result_out_of_range || std::isinf(value)) {
    if (literal_overflows(lit)) return fail_here("number out of range");
    value = negative ? -0.0 : 0.0;
  }
  out = Number::from_f64(value);
  return true;
}

bool Reader::begin_array() {
  if (!enter()) return false;
  ++pos_;
  return true;
}

int Reader::next_element(bool& first) {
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

bool Reader::end_array() {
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

bool Reader::begin_object() {
  if (!enter()) return false;
  ++pos_;
  return true;
}

int Reader::next_key(bool& first, std::string_view& key) {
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

bool Reader::parse_colon() {
  int c = peek();
  if (c == ':') {
    ++pos_;
    return true;
  }
  if (c < 0) return fail_peek("EOF while parsing an object");
  return fail_peek("expected `:`");
}

bool Reader::end_object() {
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
        if (!scan_string<false>(nullptr)) return false;
        break;
      case '[':
      case '{':
        ++pos_;
        stack += static_cast<char>(c);
        opened = true;
        break;
      default:
        if (c == '-' || (c >= '0' && c <= '9')) {
          bool is_float;
          if (!scan_number(is_float)) return false;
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
      if (!scan_string<false>(nullptr)) return false;
      c = peek();
      if (c < 0) return fail_peek("EOF while parsing an object");
      if (c != ':') return fail_peek("expected `:`");
      ++pos_;
    }
  }
}

}  // namespace tamric::json
