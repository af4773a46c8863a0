// JSON numbers as the reader classifies them, and the text forms of
// floating-point values.
#pragma once

#include <cstdint>
#include <string>

namespace tamric::json {

// A number literal as read: non-negative integers that fit 64 bits are
// unsigned, negative ones that fit are signed, everything else (a fraction,
// an exponent, -0, integers beyond 64 bits) is floating point.
struct Number {
  enum class Kind : std::uint8_t { U64, I64, F64 };
  Kind kind = Kind::U64;
  std::uint64_t u = 0;
  std::int64_t i = 0;
  double f = 0.0;

  static Number from_u64(std::uint64_t v) { Number n; n.kind = Kind::U64; n.u = v; return n; }
  static Number from_i64(std::int64_t v) {
    if (v >= 0) return from_u64(static_cast<std::uint64_t>(v));
    Number n; n.kind = Kind::I64; n.i = v; return n;
  }
  static Number from_f64(double v) { Number n; n.kind = Kind::F64; n.f = v; return n; }

  double as_f64() const;
  float as_f32() const;
  bool operator==(const Number& other) const;
};

// The writer's forms: shortest round-trip digits, plain notation for leading
// powers 0..15 (f64) or 0..12 (f32), "0.000.." down to -5 (f64) or -6 (f32),
// exponent notation otherwise; whole values keep ".0"; non-finite is null.
void append_f64(std::string& out, double value);
void append_f32(std::string& out, float value);
std::string format_f64(double value);
std::string format_f32(float value);

namespace detail {
// The two ways to those forms, apart: the short cut for whole numbers and
// short decimals (false where it does not apply) and the general shortest
// round-trip conversion. The writer takes the first that applies; the
// tests hold the one against the other.
bool format_short_f64(double value, std::string& out);
bool format_short_f32(float value, std::string& out);
std::string format_general_f64(double value);
std::string format_general_f32(float value);
}  // namespace detail

// How a number is named in messages: "integer `5`", "floating point `1.5`".
// Floating-point values are shown in plain notation with a decimal point.
std::string describe_number(const Number& n);
std::string describe_float(double value);

}  // namespace tamric::json
