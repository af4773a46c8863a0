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

template <typename F>
void append_float(std::string& out, F value, int plain_max_power, int plain_min_power) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  if (std::signbit(value)) out += '-';
  if (value == 0) {
    out += "0.0";
    return;
  }
  Digits d = shortest_digits(std::fabs(value));
  std::string_view digits(d.digits, static_cast<std::size_t>(d.count));
  int p = d.power;
  if (p >= 0 && p <= plain_max_power) {
    if (d.count <= p + 1) {
      out += digits;
      out.append(static_cast<std::size_t>(p + 1 - d.count), '0');
      out += ".0";
    } else {
      out += digits.substr(0, static_cast<std::size_t>(p + 1));
      out += '.';
      out += digits.substr(static_cast<std::size_t>(p + 1));
    }
  } else if (p < 0 && p >= plain_min_power) {
    out += "0.";
    out.append(static_cast<std::size_t>(-p - 1), '0');
    out += digits;
  } else {
    out += digits[0];
    if (d.count > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'e';
    out += std::to_string(p);
  }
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
    // Plain notation whatever the magnitude, with a decimal point.
    append_float(out, value, std::numeric_limits<int>::max(), std::numeric_limits<int>::min());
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
