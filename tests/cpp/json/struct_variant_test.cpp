// Unions whose cases carry records named after the case, and the optional
// single-precision member that may be left out (also at the end of the
// array form) and is always written.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <variant>

#include "json/json.h"

namespace tamric::json_demo {
namespace json_struct_variant_test {
namespace {

// Two shapes; the first is shared by two cases.
struct Pair {
  std::string first;
  std::string second;
  bool operator==(const Pair&) const = default;
};
constexpr auto json_schema(json::Tag<Pair>) {
  return json::record("Pair", json::member("first", &Pair::first), json::member("second", &Pair::second));
}
struct Single {
  std::string only;
  bool operator==(const Single&) const = default;
};
constexpr auto json_schema(json::Tag<Single>) { return json::record("Single", json::member("only", &Single::only)); }

struct Ask {
  std::variant<Pair, Single, Pair> value;
};
constexpr auto json_schema(json::Tag<Ask>) {
  return json::tagged_union("Ask", &Ask::value, json::struct_variant("first"), json::struct_variant("second"),
                            json::struct_variant("thirdOne"));
}

std::string outcome(std::string_view text) {
  auto r = json::from_str<Ask>(text);
  if (!r.has_value()) return r.error().display();
  return "OK " + std::to_string(r->value.index()) + " " + json::to_string(*r);
}

std::string value_outcome(std::string_view text) {
  auto v = json::parse_value(text);
  if (!v.has_value()) return "bad test input";
  auto r = json::from_value<Ask>(*v);
  if (!r.has_value()) return r.error().display();
  return "OK " + std::to_string(r->value.index()) + " " + json::to_string(*r);
}

struct Case {
  std::string input;
  std::string text;
  std::string value = "";  // empty: the text reader's message without position; "-": not tried
};
void PrintTo(const Case& c, std::ostream* os) { *os << json::debug_quote(c.input); }

class StructVariants : public testing::TestWithParam<Case> {};
TEST_P(StructVariants, Read) {
  const auto& c = GetParam();
  EXPECT_EQ(outcome(c.input), c.text);
  if (c.value == "-") return;
  std::string expected = c.value;
  if (expected.empty()) expected = c.text.substr(0, c.text.find(" at line "));
  EXPECT_EQ(value_outcome(c.input), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StructVariants,
    testing::Values(
        // Cases of one shape read alike and keep their index.
        Case{R"({"thirdOne":{"second":"b","first":"a"}})", R"(OK 2 {"thirdOne":{"first":"a","second":"b"}})"},
        Case{R"({"first":["a","b"]})", R"(OK 0 {"first":{"first":"a","second":"b"}})"},
        Case{R"({"second":{"x":[1],"only":"o"}})", R"(OK 1 {"second":{"only":"o"}})"},
        // The record's texts name the variant, with the case's capitalised tag.
        Case{R"({"thirdOne":["a"]})",
             "invalid length 1, expected struct variant Ask::ThirdOne with 2 elements at line 1 column 17"},
        Case{R"({"second":[]})", "invalid length 0, expected struct variant Ask::Second with 1 element at line 1 column 12"},
        Case{R"({"first":null})", "invalid type: null, expected struct variant Ask::First at line 1 column 13"},
        Case{R"({"first":"a"})", "invalid type: string \"a\", expected struct variant Ask::First at line 1 column 12"},
        Case{R"({"first":{"first":"a"}})", "missing field `second` at line 1 column 22"},
        Case{R"({"first":{"first":"a","first":"b"}})", "duplicate field `first` at line 1 column 29"},
        Case{R"({"second":["a","b"]})", "trailing characters at line 1 column 16",
             "invalid length 2, expected 1 element in sequence"},
        // The bare tag: no position, also from the text reader.
        Case{R"("second")", "invalid type: unit variant, expected struct variant"},
        Case{R"( "Second")", "unknown variant `Second`, expected one of `first`, `second`, `thirdOne` at line 1 column 9"},
        // The union object holds exactly one member.
        Case{R"({"second":{"only":"o"},"first":{}})", "expected value at line 1 column 23", "-"},
        Case{R"({})", "expected value at line 1 column 2", "-"},
        Case{R"([])", "expected value at line 1 column 1", "-"}));

// --- the optional f32 that may be left out ----------------------------------------------

struct Audience {
  std::string kind;
  std::optional<float> reach;
  bool operator==(const Audience&) const = default;
};
constexpr auto json_schema(json::Tag<Audience>) {
  return json::record("Audience", json::member("kind", &Audience::kind),
                      json::defaulted_member("reach", &Audience::reach));
}

TEST(OptionalF32, AbsentNullOrLeftOutAtTheEndIsNoneAndWrittenAsNull) {
  struct Row {
    std::string input;
    std::string expected;
  };
  const Row rows[] = {
      {R"({"kind":"k"})", R"({"kind":"k","reach":null})"},
      {R"({"kind":"k","reach":null})", R"({"kind":"k","reach":null})"},
      {R"(["k"])", R"({"kind":"k","reach":null})"},
      {R"(["k",null])", R"({"kind":"k","reach":null})"},
      // Integers convert straight to single precision; other numbers via f64.
      {R"({"kind":"k","reach":22})", R"({"kind":"k","reach":22.0})"},
      {R"({"kind":"k","reach":0.5})", R"({"kind":"k","reach":0.5})"},
      {R"({"kind":"k","reach":-3})", R"({"kind":"k","reach":-3.0})"},
      {R"({"kind":"k","reach":16777217})", R"({"kind":"k","reach":16777216.0})"},
      {R"({"kind":"k","reach":0.1})", R"({"kind":"k","reach":0.1})"},
      // Beyond the range: infinite, written as null.
      {R"({"kind":"k","reach":1e39})", R"({"kind":"k","reach":null})"},
      {R"({"kind":"k","reach":"22"})", "invalid type: string \"22\", expected f32 at line 1 column 24"},
      {R"({"kind":"k","reach":null,"reach":5})", "duplicate field `reach` at line 1 column 32"},
      {R"(["k",1,2])", "trailing characters at line 1 column 8"},
      {R"([])", "invalid length 0, expected struct Audience with 2 elements at line 1 column 2"},
  };
  for (const auto& row : rows) {
    auto r = json::from_str<Audience>(row.input);
    EXPECT_EQ(r.has_value() ? json::to_string(*r) : r.error().display(), row.expected) << row.input;
  }
  auto infinite = json::from_str<Audience>(R"({"kind":"k","reach":-1e39})");
  ASSERT_TRUE(infinite.has_value());
  EXPECT_TRUE(std::isinf(*infinite->reach));
}

}  // namespace
}  // namespace json_struct_variant_test
}  // namespace tamric::json_demo
