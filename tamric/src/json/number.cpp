#include "json/number.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>
#include <type_traits>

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

// The search over unsigned U: `whole` and `rem` are the value times 10^k
// split at the point, `rem` in units of 2^-e (e below U's width by enough
// for rem * 10 and the gaps to fit).
template <typename U>
bool short_digits_in(std::uint64_t significand, int e, int below_shift, int max_decimals, std::uint64_t& m,
                     int& k) {
  constexpr std::uint64_t kDigitsLimit = 100000000000000000ULL;  // 10^17
  const U unit = U{1} << e;
  const U mask = unit - 1;
  std::uint64_t whole = static_cast<std::uint64_t>(U{significand} >> e);
  U rem = U{significand} & mask;
  U ten_k = 1;
  for (int decimals = 0; decimals <= max_decimals; ++decimals) {
    // The decimals whole / 10^k and (whole + 1) / 10^k lie rem below and
    // unit - rem above the value; its neighbours' halfway points lie
    // 10^k / 2 above and 10^k / 2 (or / 4) below (in units of 2^-e / 10^k).
    const U lo_gap = rem << below_shift;
    const U hi_gap = (unit - rem) << 1;
    const bool lo_in = lo_gap < ten_k;
    const bool hi_in = rem != 0 && hi_gap < ten_k;
    if (lo_in || hi_in) {
      if (lo_gap == ten_k || hi_gap == ten_k || (lo_in && hi_in && rem == unit - rem)) return false;
      const bool take_hi = hi_in && (!lo_in || unit - rem < rem);
      m = whole + (take_hi ? 1 : 0);
      k = decimals;
      return m != 0 && m < kDigitsLimit;
    }
    if (lo_gap == ten_k || (rem != 0 && hi_gap == ten_k)) return false;
    rem *= 10;
    whole = whole * 10 + static_cast<std::uint64_t>(rem >> e);
    if (whole >= kDigitsLimit) return false;
    rem &= mask;
    ten_k *= 10;
  }
  return false;
}

// The shortest digits of the values most texts hold (whole numbers, short
// decimals such as 0.25 or 12.3) without the general conversion: the
// decimals at k = 0, 1, ... places nearest the value are tried against its
// rounding interval in exact integer arithmetic, and the first k at which
// one lies inside gives the fewest digits (a shorter digit string would
// have been found at a smaller k); of two inside, the nearer is the one the
// general conversion picks. Gives up (false) where that reasoning needs
// care it does not take: a value on the boundary of the interval or halfway
// between two decimals, values at or beyond 2^(mantissa bits) (whole numbers
// that may print shorter than their digits), subnormals, and more than 17
// digits.
template <typename F>
bool short_digits(F magnitude, std::uint64_t& m, int& k) {
  using Bits = std::conditional_t<sizeof(F) == 8, std::uint64_t, std::uint32_t>;
  constexpr int kMantissaBits = std::numeric_limits<F>::digits - 1;  // stored: 52 or 23
  constexpr int kBias = std::numeric_limits<F>::max_exponent - 1;
  const auto bits = std::bit_cast<Bits>(magnitude);
  const int biased = static_cast<int>(bits >> kMantissaBits);
  if (biased == 0) return false;
  const Bits fraction = bits & ((Bits{1} << kMantissaBits) - 1);
  // value = significand * 2^-e
  const std::uint64_t significand = std::uint64_t{fraction} | std::uint64_t{1} << kMantissaBits;
  const int e = kBias + kMantissaBits - biased;
  // A power of two is nearer its lower neighbour: half as much room below.
  const int below_shift = fraction == 0 ? 2 : 1;
  // In 64 bits while 10^k stays below 2^64 (it passes every gap by then);
  // values below 2^-8 need wider arithmetic.
  if (e >= 0 && e <= 60) return short_digits_in<std::uint64_t>(significand, e, below_shift, 19, m, k);
  if (e > 60 && e <= 100) return short_digits_in<unsigned __int128>(significand, e, below_shift, 22, m, k);
  return false;
}

// Plain notation of m / 10^k (m without trailing zeros unless k is 0), or
// nullptr when its leading power lies outside the plain range.
char* plain_decimal(char* p, std::uint64_t m, int k, int plain_max_power, int plain_min_power) {
  char digits[24];
  const int n = static_cast<int>(std::to_chars(digits, digits + sizeof digits, m).ptr - digits);
  const int power = n - 1 - k;
  if (power > plain_max_power || power < plain_min_power) return nullptr;
  if (k == 0) {
    std::memcpy(p, digits, static_cast<std::size_t>(n));
    p += n;
    *p++ = '.';
    *p++ = '0';
  } else if (power >= 0) {
    std::memcpy(p, digits, static_cast<std::size_t>(n - k));
    p += n - k;
    *p++ = '.';
    std::memcpy(p, digits + (n - k), static_cast<std::size_t>(k));
    p += k;
  } else {
    *p++ = '0';
    *p++ = '.';
    std::memset(p, '0', static_cast<std::size_t>(k - n));
    p += k - n;
    std::memcpy(p, digits, static_cast<std::size_t>(n));
    p += n;
  }
  return p;
}

// Which conversions format_float may use; the single ones are for the tests
// that hold the short cut against the general conversion.
enum class FloatPath { Any, ShortOnly, GeneralOnly };

// Writes the form into `buf` (room for the widest plain form asked for),
// returning its end; with ShortOnly, nullptr where the short cut does not
// apply.
template <typename F, FloatPath Path = FloatPath::Any>
char* format_float(char* buf, F value, int plain_max_power, int plain_min_power) {
  char* p = buf;
  const auto put = [&](std::string_view text) {
    std::memcpy(p, text.data(), text.size());
    p += text.size();
  };
  if (!std::isfinite(value)) {
    if constexpr (Path == FloatPath::ShortOnly) return nullptr;
    put("null");
    return p;
  }
  if (std::signbit(value)) *p++ = '-';
  if (value == 0) {
    if constexpr (Path == FloatPath::ShortOnly) return nullptr;
    put("0.0");
    return p;
  }
  if constexpr (Path != FloatPath::GeneralOnly) {
    // Below half the plain range's least power the plain form is out of
    // reach.
    constexpr double kLeast[] = {0.5, 0.5e-1, 0.5e-2, 0.5e-3, 0.5e-4, 0.5e-5, 0.5e-6, 0.5e-7};
    std::uint64_t m;
    int k;
    if ((plain_min_power < -7 || std::fabs(value) >= kLeast[-plain_min_power]) &&
        short_digits(std::fabs(value), m, k)) {
      if (char* end = plain_decimal(p, m, k, plain_max_power, plain_min_power)) return end;
    }
    if constexpr (Path == FloatPath::ShortOnly) return nullptr;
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

template <FloatPath Path, typename F>
bool format_on(std::string& out, F value) {
  char buf[64];
  constexpr bool f64 = std::is_same_v<F, double>;
  const char* end = format_float<F, Path>(buf, value, f64 ? 15 : 12, f64 ? -5 : -6);
  if (end == nullptr) return false;
  out.assign(buf, static_cast<std::size_t>(end - buf));
  return true;
}

}  // namespace

void append_f64(std::string& out, double value) { append_float(out, value, 15, -5); }
void append_f32(std::string& out, float value) { append_float(out, value, 12, -6); }

namespace detail {

bool format_short_f64(double value, std::string& out) { return format_on<FloatPath::ShortOnly>(out, value); }
bool format_short_f32(float value, std::string& out) { return format_on<FloatPath::ShortOnly>(out, value); }
std::string format_general_f64(double value) {
  std::string out;
  format_on<FloatPath::GeneralOnly>(out, value);
  return out;
}
std::string format_general_f32(float value) {
  std::string out;
  format_on<FloatPath::GeneralOnly>(out, value);
  return out;
}

}  // namespace detail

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
