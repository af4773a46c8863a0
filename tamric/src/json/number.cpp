#include "json/number.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

namespace tamric::json {

double Number::as_f64() const {
  switch (kind) {
    case Kind::U64: return static_cast<double>(u);
    case Kind::I64: return static_cast<double>(i);
    case Kind::F64: break;
  }
  return f;
}

float Number::as_f32() const {
  // Integers convert directly (one rounding), like every other conversion
  // of a literal to single precision.
  switch (kind) {
    case Kind::U64: return static_cast<float>(u);
    case Kind::I64: return static_cast<float>(i);
    case Kind::F64: break;
  }
  return static_cast<float>(f);
}

bool Number::operator==(const Number& other) const {
  if (kind != other.kind) return false;
  switch (kind) {
    case Kind::U64: return u == other.u;
    case Kind::I64: return i == other.i;
    case Kind::F64: break;
  }
  return f == other.f;
}

namespace {

// Shortest round-trip digits of a finite non-zero magnitude: the digit
// string without point and the power of ten of its leading digit.
struct Digits {
  char digits[32];
  int count = 0;
  int power = 0;
};

template <typename F>
Digits shortest_digits(F value) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  Digits d;
  const char* p = buf;
  for (; p < res.ptr && *p != 'e'; ++p) {
    if (*p >= '0' && *p <= '9') d.digits[d.count++] = *p;
  }
  int exp = 0;
  if (p < res.ptr) {
    ++p;  // 'e'
    std::from_chars(*p == '+' ? p + 1 : p, res.ptr, exp);
  }
  d.power = exp;
  return d;
}

// Writes the form into `buf` (room for the widest plain form asked for),
// returning its end.
template <typename F>
char* format_float(char* buf, F value, int plain_max_power, int plain_min_power) {
  char* p = buf;
  const auto put = [&](std::string_view text) {
    std::memcpy(p, text.data(), text.size());
    p += text.size();
  };
  if (!std::isfinite(value)) {
    put("null");
    return p;
  }
  if (std::signbit(value)) *p++ = '-';
  if (value == 0) {
    put("0.0");
    return p;
  }
  Digits d = shortest_digits(std::fabs(value));
  std::string_view digits(d.digits, static_cast<std::size_t>(d.count));
  int power = d.power;
  if (power >= 0 && power <= plain_max_power) {
    if (d.count <= power + 1) {
      put(digits);
      std::memset(p, '0', static_cast<std::size_t>(power + 1 - d.count));
      p += power + 1 - d.count;
      put(".0");
    } else {
      put(digits.substr(0, static_cast<std::size_t>(power + 1)));
      *p++ = '.';
      put(digits.substr(static_cast<std::size_t>(power + 1)));
    }
  } else if (power < 0 && power >= plain_min_power) {
    put("0.");
    std::memset(p, '0', static_cast<std::size_t>(-power - 1));
    p += -power - 1;
    put(digits);
  } else {
    *p++ = digits[0];
    if (d.count > 1) {
      *p++ = '.';
      put(digits.substr(1));
    }
    *p++ = 'e';
    p = std::to_chars(p, p + 8, power).ptr;
  }
  return p;
}

// The writer's forms reach at most 17 digits, 16 zeros around them, a sign,
// a point and an exponent.
template <typename F>
void append_float(std::string& out, F value, int plain_max_power, int plain_min_power) {
  char buf[64];
  out.append(buf, static_cast<std::size_t>(format_float(buf, value, plain_max_power, plain_min_power) - buf));
}

}  // namespace

void append_f64(std::string& out, double value) { append_float(out, value, 15, -5); }
void append_f32(std::string& out, float value) { append_float(out, value, 12, -6); }

std::string format_f64(double value) {
  std::string out;
  append_f64(out, value);
  return out;
}

std::string format_f32(float value) {
  std::string out;
  append_f32(out, value);
  return out;
}

std::string describe_float(double value) {
  std::string out = "floating point `";
  if (std::isnan(value)) {
    out += "NaN";
  } else if (std::isinf(value)) {
    out += value < 0 ? "-inf" : "inf";
  } else {
    // Plain notation whatever the magnitude, with a decimal point: up to
    // 308 zeros before the digits, 324 after the point.
    char buf[400];
    out.append(buf, static_cast<std::size_t>(format_float(buf, value, std::numeric_limits<int>::max(),
                                                          std::numeric_limits<int>::min()) -
                                             buf));
  }
  out += '`';
  return out;
}

std::string describe_number(const Number& n) {
  switch (n.kind) {
    case Number::Kind::U64: return "integer `" + std::to_string(n.u) + "`";
    case Number::Kind::I64: return "integer `" + std::to_string(n.i) + "`";
    case Number::Kind::F64: break;
  }
  return describe_float(n.f);
}

}  // namespace tamric::json
