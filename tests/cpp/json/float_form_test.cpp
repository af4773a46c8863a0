// The writer's floating-point forms take a short cut for whole numbers and
// short decimals; it must print exactly what the general shortest round-trip
// conversion prints, for every value it takes.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "json/json.h"

namespace json_float_form_test {
namespace {

using namespace tamric;

// Far fewer values where every call is instrumented.
#if defined(TAMRIC_JSON_INSTRUMENTED)
constexpr int kRandomPerStream = 20000;
#else
constexpr int kRandomPerStream = 130000;
#endif

struct SplitMix {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  std::uint64_t below(std::uint64_t n) { return next() % n; }
};

template <typename F>
F parse(const std::string& text) {
  F value{};
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// Checks each value (and its negation) against the general conversion;
// returns how many the short cut took.
template <typename F>
std::size_t check_all(const std::vector<F>& values) {
  std::size_t taken = 0;
  int reported = 0;
  for (const F positive : values) {
    for (const F value : {positive, -positive}) {
      std::string general, shortcut, written;
      if constexpr (std::is_same_v<F, double>) {
        general = json::detail::format_general_f64(value);
        written = json::format_f64(value);
        if (json::detail::format_short_f64(value, shortcut)) ++taken;
        else shortcut = general;
      } else {
        general = json::detail::format_general_f32(value);
        written = json::format_f32(value);
        if (json::detail::format_short_f32(value, shortcut)) ++taken;
        else shortcut = general;
      }
      if ((shortcut != general || written != general) && reported++ < 10) {
        ADD_FAILURE() << "bits " << std::hex << std::bit_cast<std::conditional_t<sizeof(F) == 8, std::uint64_t, std::uint32_t>>(value)
                      << ": general " << general << ", short cut " << shortcut << ", written " << written;
      }
    }
  }
  return taken;
}

// Each value with its neighbours on both sides.
template <typename F>
void add_around(std::vector<F>& values, F value) {
  values.push_back(value);
  F down = value, up = value;
  for (int i = 0; i < 3; ++i) {
    down = std::nextafter(down, F{0});
    up = std::nextafter(up, std::numeric_limits<F>::infinity());
    values.push_back(down);
    values.push_back(up);
  }
}

template <typename F>
std::vector<F> edge_values() {
  using L = std::numeric_limits<F>;
  std::vector<F> values;
  // Powers of ten (the exponent-form thresholds among them) and the nearest
  // values around them.
  for (int p = -50; p <= 50; ++p) add_around(values, parse<F>("1e" + std::to_string(p)));
  // Powers of two: half as much room below them as above.
  for (int p = -80; p <= 80; ++p) add_around(values, std::ldexp(F{1}, p));
  // Whole numbers up to and past the last that the mantissa holds exactly.
  const F exact_limit = std::ldexp(F{1}, L::digits);
  for (int d = -4; d <= 8; ++d) values.push_back(exact_limit + static_cast<F>(d));
  add_around(values, exact_limit / 2 + F{0.5});
  // Halves, short decimals and the values whose decimal is halfway between.
  for (int i = 1; i <= 2000; ++i) {
    values.push_back(static_cast<F>(i) + F{0.5});
    values.push_back(static_cast<F>(i) / 4);
    values.push_back(static_cast<F>(i) * F{0.1});
    values.push_back(parse<F>(std::to_string(i) + "e-3"));
    values.push_back(parse<F>(std::to_string(i) + "5e-4"));
  }
  for (const char* text : {"0.1", "0.2", "0.3", "12.3", "0.30000000000000004", "123456789012345.6",
                           "9007199254740993", "2251799813685248.5", "16777217", "8388608.5", "0.000015",
                           "0.0000015", "999999999999999.9", "9999999999999998", "0.000009999999999999999"}) {
    add_around(values, parse<F>(text));
  }
  add_around(values, L::denorm_min());
  add_around(values, L::min());
  add_around(values, L::max());
  add_around(values, L::epsilon());
  add_around(values, F{1} - L::epsilon() / 2);
  return values;
}

template <typename F>
void check_edges() {
  const std::vector<F> values = edge_values<F>();
  EXPECT_GT(check_all(values), values.size() / 2);
}

TEST(FloatForms, ShortCutMatchesGeneralOnEdgeValues) {
  check_edges<double>();
  check_edges<float>();
}

// Any bit pattern; patterns whose exponent lies in the plain range; and
// short decimals (few digits, a few places) with the values next to them.
template <typename F>
void check_random(std::uint64_t seed) {
  using Bits = std::conditional_t<sizeof(F) == 8, std::uint64_t, std::uint32_t>;
  constexpr int kMantissaBits = std::numeric_limits<F>::digits - 1;
  constexpr int kBias = std::numeric_limits<F>::max_exponent - 1;
  SplitMix rng{seed};
  std::vector<F> any, plain_range, decimals;
  for (int i = 0; i < kRandomPerStream; ++i) {
    const F value = std::bit_cast<F>(static_cast<Bits>(rng.next()));
    if (std::isfinite(value)) any.push_back(std::fabs(value));
    const Bits mantissa = static_cast<Bits>(rng.next()) & ((Bits{1} << kMantissaBits) - 1);
    const int exponent = kBias - 24 + static_cast<int>(rng.below(24 + 56));
    plain_range.push_back(std::bit_cast<F>(static_cast<Bits>(static_cast<Bits>(exponent) << kMantissaBits | mantissa)));
  }
  const int max_digits = std::numeric_limits<F>::max_digits10;
  const int max_power = sizeof(F) == 8 ? 15 : 12;
  const int min_power = sizeof(F) == 8 ? -5 : -6;
  for (int i = 0; i < kRandomPerStream / 3; ++i) {
    const int digits = 1 + static_cast<int>(rng.below(static_cast<std::uint64_t>(max_digits)));
    std::uint64_t m = 0;
    for (int d = 0; d < digits; ++d) m = m * 10 + rng.below(10);
    const int power = min_power + static_cast<int>(rng.below(static_cast<std::uint64_t>(max_power - min_power + 1)));
    const F value = parse<F>(std::to_string(m + 1) + "e" + std::to_string(power - digits + 1));
    decimals.push_back(value);
    decimals.push_back(std::nextafter(value, F{0}));
    decimals.push_back(std::nextafter(value, std::numeric_limits<F>::infinity()));
  }
  check_all(any);
  EXPECT_GT(check_all(plain_range), plain_range.size() / 2);
  EXPECT_GT(check_all(decimals), decimals.size() / 2);
}

TEST(FloatForms, ShortCutMatchesGeneralOnRandomValues) {
  check_random<double>(1);
  check_random<float>(2);
}

// Where the short cut stops: the forms either side of it still come out as
// before.
TEST(FloatForms, ShortCutBoundaries) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {9007199254740991.0, "9007199254740991.0"},
      {9007199254740992.0, "9007199254740992.0"},
      {9007199254740994.0, "9007199254740994.0"},
      {0.30000000000000004, "0.30000000000000004"},
      {2251799813685248.5, "2251799813685248.5"},
      {0.5e-5, "5e-6"},
      {0.99999e-5, "9.9999e-6"},
      {1.0000000000000001e-5, "0.00001"},
  };
  for (const auto& c : cases) EXPECT_EQ(json::format_f64(c.value), c.text);
  const std::pair<float, const char*> floats[] = {
      {16777215.0f, "16777215.0"}, {16777216.0f, "16777216.0"}, {16777218.0f, "16777218.0"},
      {8388607.5f, "8388607.5"},   {0.1f * 123, "12.3"},          {1.5e-7f * 3000, "0.00045000002"},
  };
  for (const auto& [value, text] : floats) EXPECT_EQ(json::format_f32(value), text);
}

}  // namespace
}  // namespace json_float_form_test
