// Records, tagged unions and enumerations read from text and from values,
// and written back.
#include <gtest/gtest.h>

#include <charconv>
#include <string>

#include "demo_types.h"

namespace tamric::json_demo {
namespace json_schema_test {
namespace {

// The in-class initialisers apply only to a P built in C++. For z the schema below supplies true
// when the member is absent, so reading {"x":1,"y":null} gives z true although the field starts as
// false.
struct P {
  std::uint32_t x = 0;
  std::optional<std::string> y;
  bool z = false;
  bool operator==(const P&) const = default;
};
// The order of the members matters twice: it is the order in which the array form is read and the
// order in which the object is written. Input {"z":false,...,"x":1} therefore comes back as x, y,
// z.
constexpr auto json_schema(json::Tag<P>) {
  return json::record("P", json::member("x", &P::x), json::optional_member("y", &P::y),
                      json::defaulted_member("z", &P::z, true));
}

// Reads the text and writes the result back, so one string comparison covers reader and writer
// together. The "OK " prefix keeps a written value from being mistaken for an error message.
template <typename T>
std::string outcome(std::string_view text) {
  auto r = json::from_str<T>(text);
  return r.has_value() ? "OK " + json::to_string(*r) : r.error().display();
}

// Takes the second route to the same type: text to json::Value, then Value to T. Malformed JSON
// already stops at parse_value and gives "bad test input", which is why such cases carry "-" and
// are not sent here.
template <typename T>
std::string value_outcome(std::string_view text) {
  auto v = json::parse_value(text);
  if (!v.has_value()) return "bad test input: " + v.error().display();
  auto r = json::from_value<T>(*v);
  if (!r.has_value()) {
    // A parsed value no longer knows where it stood in the text, so its errors must not claim a
    // position. The check is non-fatal: the message is still returned and compared by the caller.
    EXPECT_FALSE(r.error().has_position);
    return r.error().display();
  }
  return "OK " + json::to_string(*r);
}

// How an empty value is read depends on the test. Records, Unions and Enumerations compare with
// text unchanged, so an error case there must spell out the message without position or use "-".
// NamesAlikeInTheIndex cuts the position off text itself.
struct Case {
  std::string input;
  std::string text;   // from the reader over text
  std::string value = "";  // from the reader over a parsed value; empty: same as text; "-": not tried
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// Without it a failing parameter would be shown as raw bytes instead of its quoted input.
void PrintTo(const Case& c, std::ostream* os) { *os << json::debug_quote(c.input); }

// --- records -------------------------------------------------------------------------

class Records : public testing::TestWithParam<Case> {};
TEST_P(Records, Read) {
  const auto& c = GetParam();
  EXPECT_EQ(outcome<P>(c.input), c.text);
  if (c.value != "-") {
    EXPECT_EQ(value_outcome<P>(c.input), c.value.empty() ? c.text : c.value);
  }
}

// Columns count from 1 and usually name the last byte read: in {"x":1,"y":"a","y":"b"} the
// repeated key closes at column 18. The text reader takes three array members and then meets the 4
// of [1,"a",false,4] at column 14, hence "trailing characters"; the value reader knows the whole
// length and reports 4. An optional member may be absent from an object but not from an array: [1]
// fails, [1,null] passes. A default covers absence, not null, so "z":null is an error.
INSTANTIATE_TEST_SUITE_P(
    Cases, Records,
    testing::Values(
        // Object form: any order, unknown members skipped whatever they hold.
        Case{R"({"x":1,"y":"a","z":false})", R"(OK {"x":1,"y":"a","z":false})"},
        Case{R"({"z":false,"q":{"deep":[1,{"a":null},"\u00e9"]},"x":1})", R"(OK {"x":1,"y":null,"z":false})"},
        Case{R"({"x":1,"y":null})", R"(OK {"x":1,"y":null,"z":true})"},
        // The expected key is compared with the text's bytes first: a longer
        // key, an escaped one or one after whitespace takes the general way.
        Case{R"({"xx":5,"x":1,"yz":"b","\u0079":"a", "z":false})", R"(OK {"x":1,"y":"a","z":false})"},
        Case{R"({"x":1,"y":"a","y":"b"})", "duplicate field `y` at line 1 column 18", "duplicate field `y`"},
        Case{R"({"x":1,"\u0079":"a","y":"b"})", "duplicate field `y` at line 1 column 23", "duplicate field `y`"},
        Case{R"({"y":"a"})", "missing field `x` at line 1 column 9", "missing field `x`"},
        Case{R"({"x":1,"y":null,"y":"a"})", "duplicate field `y` at line 1 column 19", "duplicate field `y`"},
        Case{R"({"x":1,"z":null})", "invalid type: null, expected a boolean at line 1 column 15",
             "invalid type: null, expected a boolean"},
        Case{R"({"X":1})", "missing field `x` at line 1 column 7", "missing field `x`"},
        Case{R"({"x":1,"q":[1,]})", "expected value at line 1 column 15", "-"},
        Case{R"({"x":1,"q":{"a":1,}})", "key must be a string at line 1 column 19", "-"},
        Case{R"({"x":1,"q":tx})", "expected ident at line 1 column 13", "-"},
        Case{R"({"x":1,"q":[[[)", "EOF while parsing a list at line 1 column 14", "-"},
        Case{R"({"x":1,"q":"\u12")", "EOF while parsing a string at line 1 column 17", "-"},
        Case{R"({"x":1,"q":"\u12x4"})", "invalid escape at line 1 column 18", "-"},
        // Array form: members in order; only defaulted ones may be left out.
        Case{R"([1,"a",false])", R"(OK {"x":1,"y":"a","z":false})"},
        Case{R"([1,null])", R"(OK {"x":1,"y":null,"z":true})"},
        Case{R"([1])", "invalid length 1, expected struct P with 3 elements at line 1 column 3",
             "invalid length 1, expected struct P with 3 elements"},
        Case{R"([])", "invalid length 0, expected struct P with 3 elements at line 1 column 2",
             "invalid length 0, expected struct P with 3 elements"},
        Case{R"([1,"a",false,4])", "trailing characters at line 1 column 14",
             "invalid length 4, expected 3 elements in sequence"},
        Case{R"([1,"a",false,])", "trailing comma at line 1 column 14", "-"},
        Case{R"([1,"a",false)", "EOF while parsing a list at line 1 column 12", "-"},
        Case{R"([1,2])", "invalid type: integer `2`, expected a string at line 1 column 4",
             "invalid type: integer `2`, expected a string"},
        // Anything else.
        Case{R"("x")", "invalid type: string \"x\", expected struct P at line 1 column 3",
             "invalid type: string \"x\", expected struct P"},
        Case{"null", "invalid type: null, expected struct P at line 1 column 4",
             "invalid type: null, expected struct P"},
        Case{" 5", "invalid type: integer `5`, expected struct P at line 1 column 2",
             "invalid type: integer `5`, expected struct P"},
        Case{"", "EOF while parsing a value at line 1 column 0", "-"},
        Case{"}", "expected value at line 1 column 1", "-"}));

TEST(Records, OneMemberAndEmpty) {
  // The noun follows the count: "1 element" here, but "3 elements" for P and "0 elements" for
  // Empty below.
  EXPECT_EQ(outcome<R>("[]"), "invalid length 0, expected struct R with 1 element at line 1 column 2");
  EXPECT_EQ(value_outcome<R>("[1,2]"), "invalid length 2, expected 1 element in sequence");
  // A record without members still accepts an object with unknown keys, since those are skipped,
  // but an array must be empty because surplus elements are not skipped.
  EXPECT_EQ(outcome<Empty>(R"({"a":[1,{}],"b":null})"), "OK {}");
  EXPECT_EQ(outcome<Empty>("[]"), "OK {}");
  EXPECT_EQ(outcome<Empty>("[1]"), "trailing characters at line 1 column 2");
  EXPECT_EQ(value_outcome<Empty>("[1]"), "invalid length 1, expected 0 elements in sequence");
}

TEST(Records, MembersOfEveryKind) {
  // Mixes the accepted spellings: members out of schema order, a unit case as {"BLUE":null}, and
  // one dependency as an object beside one as an array. limit and dropInvalidRows are missing on
  // purpose.
  const char* text =
      R"({"extra":{"k":[1,2.5,"s",null,true]},"color":{"BLUE":null},"epsilon":0.1,"name":"n",)"
      R"("dependencies":[{"tableName":"t","nodeId":"n1"},["t2","n2"]],"comment":"c","scale":null})";
  auto s = json::from_str<Settings>(text);
  ASSERT_TRUE(s.has_value()) << s.error().display();
  // Writing settles on one form: schema order, dependencies as objects, BLUE as a bare string. The
  // absent limit is written as null and the absent dropInvalidRows as its default, true.
  EXPECT_EQ(json::to_string(*s),
            R"({"name":"n","limit":null,"comment":"c","dropInvalidRows":true,)"
            R"("dependencies":[{"tableName":"t","nodeId":"n1"},{"tableName":"t2","nodeId":"n2"}],)"
            R"("color":"BLUE","epsilon":0.1,"scale":null,"extra":{"k":[1,2.5,"s",null,true]}})");
  // Left out when not set; read back equal.
  s->comment.reset();
  // A negative number gives limit a value that differs from the null checked above, so the
  // comparisons below also cover a set optional.
  s->limit = -3;
  std::string written = json::to_string(*s);
  EXPECT_EQ(written.find("comment"), std::string::npos);
  EXPECT_EQ(*json::from_str<Settings>(written), *s);
  EXPECT_EQ(*json::from_value<Settings>(*json::parse_value(written)), *s);
  // Building a Value directly must equal writing text and parsing it, including member order and
  // the left-out comment.
  EXPECT_EQ(json::to_value(*s), *json::parse_value(written));
  // A skipped member is parsed in full but not held to the nesting limit.
  std::string deep = std::string(200, '[') + std::string(200, ']');
  EXPECT_EQ(outcome<R>(R"({"skip":)" + deep + R"(,"a":1})"), R"(OK {"a":1})");
  std::string deep_objects;
  for (int i = 0; i < 200; ++i) deep_objects += "{\"k\":";
  // The innermost value is an empty array, so the 200 objects close around something complete and
  // the text stays well formed.
  deep_objects += "[]" + std::string(200, '}');
  EXPECT_EQ(outcome<R>(R"({"a":1,"skip":)" + deep_objects + "}"), R"(OK {"a":1})");
  // The first 300 characters hold 200 opening and 100 closing brackets, so 100 lists are still
  // open. The prefix takes 14 columns, which puts the final brace at 14 + 300 + 1 = 315, where the
  // list wanted a comma or a bracket.
  EXPECT_EQ(outcome<R>(R"({"a":1,"skip":)" + deep.substr(0, 300) + "}"),
            "expected `,` or `]` at line 1 column 315");
  // A member that is held to it fails at the 128th level.
  EXPECT_EQ(outcome<Settings>(R"({"extra":)" + deep + "}"), "recursion limit exceeded at line 1 column 136");
}

// Names alike in length and in their first, middle and last bytes land on
// one place of a schema's name index: each must still be found, in any
// order (the member after the last one found is tried first), look-alikes
// that are no member skipped, and a repeated one reported.
struct Alike {
  std::uint32_t first = 0, second = 0, third = 0, unnamed = 0;
  std::string quoted;
  bool operator==(const Alike&) const = default;
};
// The first three names share length 5 and the bytes a, c and e at start, middle and end. The name
// with a quote appears in text only in escaped form, so it cannot match byte for byte, and the
// empty name has no bytes to index at all.
constexpr auto json_schema(json::Tag<Alike>) {
  return json::record("Alike", json::member("a1c2e", &Alike::first), json::member("a3c4e", &Alike::second),
                      json::member("a5c6e", &Alike::third), json::member("q\"t", &Alike::quoted),
                      json::member("", &Alike::unnamed));
}
enum class AlikeName { First, Second, Third };
// Names pair with enumerators by position, so reordering either list changes what is read and
// written. Third, for example, is written as "a5c6e".
constexpr auto json_schema(json::Tag<AlikeName>) { return json::enumeration("a1c2e", "a3c4e", "a5c6e"); }

TEST(Records, NamesAlikeInTheIndex) {
  const std::string written = R"({"a1c2e":1,"a3c4e":2,"a5c6e":3,"q\"t":"x","":5})";
  const Case cases[] = {
      {written, "OK " + written},
      {R"({"a5c6e":3,"":5,"a7c8e":9,"a1c2e":1,"q\"t":"x","a3c4e":2,"a3c4":0,"q\u0022t2":0})", "OK " + written},
      {R"({"":5,"q\"t":"x","a5c6e":3,"a3c4e":2,"a1c2e":1})", "OK " + written},
      {R"({"a5c6e":3,"":5,"a1c2e":1,"q\"t":"x"})", "missing field `a3c4e` at line 1 column 37"},
      {R"({"a3c4e":2,"a1c2e":1,"a3c4e":2})", "duplicate field `a3c4e` at line 1 column 28",
       "duplicate field `a3c4e`"},
  };
  for (const auto& c : cases) {
    // The loop runs inside one test, so without the trace a failure would not tell which input
    // caused it.
    SCOPED_TRACE(c.input);
    EXPECT_EQ(outcome<Alike>(c.input), c.text);
    // For an "OK" text find returns npos, and substr(0, npos) keeps the whole string. One
    // expression thus serves successes and errors alike.
    EXPECT_EQ(value_outcome<Alike>(c.input), c.value.empty() ? c.text.substr(0, c.text.find(" at line")) : c.value);
  }
  EXPECT_EQ(json::to_string(std::vector<AlikeName>{AlikeName::Third, AlikeName::First}), R"(["a5c6e","a1c2e"])");
  EXPECT_EQ(outcome<std::vector<AlikeName>>(R"(["a3c4e",{"a5c6e":null}])"), R"(OK ["a3c4e","a5c6e"])");
  EXPECT_EQ(outcome<AlikeName>(R"("a7c8e")"),
            "unknown variant `a7c8e`, expected one of `a1c2e`, `a3c4e`, `a5c6e` at line 1 column 7");
}

// --- tagged unions -----------------------------------------------------------------------

class Unions : public testing::TestWithParam<Case> {};
TEST_P(Unions, Read) {
  const auto& c = GetParam();
  EXPECT_EQ(outcome<Kind>(c.input), c.text);
  if (c.value != "-") {
    EXPECT_EQ(value_outcome<Kind>(c.input), c.value.empty() ? c.text : c.value);
  }
}

// A case without content reads from the bare tag or from null and is written as the bare tag, so
// {"none":null} becomes "none". The empty tuple case differs: it needs [] and rejects its bare
// tag. With {"r":{"a":1},"none":null} the text reader wants the closing brace after one member and
// stops at the comma in column 13, while the value reader sees a map with two keys and says so. An
// unknown tag fails at the tag, before its content is looked at.
INSTANTIATE_TEST_SUITE_P(
    Cases, Unions,
    testing::Values(
        Case{R"({"r":{"a":1}})", R"(OK {"r":{"a":1}})"},
        Case{R"( { "mapping" : ["t","n"] } )", R"(OK {"mapping":{"tableName":"t","nodeId":"n"}})"},
        Case{R"("none")", R"(OK "none")"},
        Case{R"({"none":null})", R"(OK "none")"},
        Case{R"({"nothing":[]})", R"(OK {"nothing":[]})"},
        Case{R"("r")", "invalid type: unit variant, expected newtype variant at line 1 column 3",
             "invalid type: unit variant, expected newtype variant"},
        Case{R"("nothing")", "invalid type: unit variant, expected tuple variant at line 1 column 9",
             "invalid type: unit variant, expected tuple variant"},
        Case{R"({"nothing":{}})", "invalid type: map, expected tuple variant Kind::Nothing at line 1 column 11",
             "invalid type: map, expected tuple variant Kind::Nothing"},
        Case{R"({"nothing":[1]})", "trailing characters at line 1 column 13",
             "invalid length 1, expected 0 elements in sequence"},
        Case{R"({"none":1})", "invalid type: integer `1`, expected unit at line 1 column 9",
             "invalid type: integer `1`, expected unit"},
        Case{R"({"x":1})", "unknown variant `x`, expected one of `r`, `mapping`, `none`, `nothing` at line 1 column 4",
             "unknown variant `x`, expected one of `r`, `mapping`, `none`, `nothing`"},
        Case{R"("R")", "unknown variant `R`, expected one of `r`, `mapping`, `none`, `nothing` at line 1 column 3",
             "unknown variant `R`, expected one of `r`, `mapping`, `none`, `nothing`"},
        Case{R"({"r":{"a":1},"none":null})", "expected value at line 1 column 13",
             "invalid value: map, expected map with a single key"},
        Case{R"({})", "expected value at line 1 column 2", "invalid value: map, expected map with a single key"},
        Case{R"({5:1})", "invalid type: integer `5`, expected variant identifier at line 1 column 2", "-"},
        Case{R"({"r":{"a":1})", "EOF while parsing an object at line 1 column 12", "-"},
        Case{R"({"r" {"a":1}})", "expected `:` at line 1 column 6", "-"},
        Case{R"({"r":{"a":"1"}})", "invalid type: string \"1\", expected u32 at line 1 column 13",
             "invalid type: string \"1\", expected u32"},
        Case{"5", "expected value at line 1 column 1", "invalid type: integer `5`, expected string or map"},
        Case{"[]", "expected value at line 1 column 1", "invalid type: sequence, expected string or map"},
        Case{"null", "expected value at line 1 column 1", "invalid type: null, expected string or map"},
        Case{"", "EOF while parsing a value at line 1 column 0", "-"}));

TEST(Unions, TagListsAndRecursion) {
  // With two tags the message joins them by "or"; the longer lists above start with "one of".
  EXPECT_EQ(outcome<Pair>(R"("z")"), "unknown variant `z`, expected `r` or `u` at line 1 column 3");
  EXPECT_EQ(outcome<Pair>(R"({"u":null})"), R"(OK "u")");
  EXPECT_EQ(outcome<Expr>(R"({"and":[{"has":{"name":"x"}},{"and":[]}]})"),
            R"(OK {"and":[{"has":{"name":"x"}},{"and":[]}]})");
  EXPECT_EQ(outcome<Expr>(R"({"or":[]})"), "unknown variant `or`, expected `and` or `has` at line 1 column 5");
  // Recursive types are bounded by the nesting limit too.
  std::string deep;
  // Each round adds 8 characters and opens two levels, an object and a list. Level 128 is
  // therefore the list of round 64, at column 64 * 8 = 512. The text never closes, but the limit
  // is reached before its end.
  for (int i = 0; i < 70; ++i) deep += R"({"and":[)";
  EXPECT_EQ(outcome<Expr>(deep), "recursion limit exceeded at line 1 column 512");
}

// --- enumerations --------------------------------------------------------------------------

TEST(Enumerations, Read) {
  // Enumerations follow the rules of union cases without content: a bare name or an object with
  // one null member. The empty third field in the first two rows means the value route gives the
  // same "OK" text.
  const Case cases[] = {
      {R"("GREEN")", R"(OK "GREEN")", ""},
      {R"({"BLUE":null})", R"(OK "BLUE")", ""},
      {R"("green")", "unknown variant `green`, expected one of `RED`, `GREEN`, `BLUE` at line 1 column 7",
       "unknown variant `green`, expected one of `RED`, `GREEN`, `BLUE`"},
      {R"({"RED":1})", "invalid type: integer `1`, expected unit at line 1 column 8",
       "invalid type: integer `1`, expected unit"},
      {R"({"RED":null,"BLUE":null})", "expected value at line 1 column 12",
       "invalid value: map, expected map with a single key"},
      {R"({})", "expected value at line 1 column 2", "invalid value: map, expected map with a single key"},
      {"0", "expected value at line 1 column 1", "invalid type: integer `0`, expected string or map"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(outcome<Color>(c.input), c.text);
    EXPECT_EQ(value_outcome<Color>(c.input), c.value.empty() ? c.text : c.value);
  }
  EXPECT_EQ(outcome<Side>(R"("UP")"), "unknown variant `UP`, expected `LEFT` or `RIGHT` at line 1 column 4");
  EXPECT_EQ(json::to_string(std::vector<Color>{Color::Blue, Color::Red}), R"(["BLUE","RED"])");
}

// --- untagged known-or-unknown choices ----------------------------------------------------

TEST(Untagged, KnownOrUnknown) {
  EXPECT_EQ(outcome<RequirementOrUnknown>(R"({"r":{"a":1}})"), R"(OK {"r":{"a":1}})");
  // null is taken as the unknown choice and written as null again.
  EXPECT_EQ(outcome<RequirementOrUnknown>("null"), "OK null");
  // The inner error is dropped; the message stands after the value.
  EXPECT_EQ(outcome<RequirementOrUnknown>(R"( {"r":{"a":"x"}} )"),
            "data did not match any variant of untagged enum RequirementOrUnknown at line 1 column 16");
  EXPECT_EQ(outcome<RequirementOrUnknown>(R"("r")"),
            "data did not match any variant of untagged enum RequirementOrUnknown at line 1 column 3");
  EXPECT_EQ(value_outcome<RequirementOrUnknown>("5"),
            "data did not match any variant of untagged enum RequirementOrUnknown");
  // Syntax errors inside are not hidden.
  EXPECT_EQ(outcome<RequirementOrUnknown>(R"({"r":{"a":1,}})"), "trailing comma at line 1 column 13");
  // This type is more lenient than the one above: content that is valid JSON but does not fit the
  // record, here a repeated member, becomes the unknown choice instead of an error.
  EXPECT_EQ(outcome<ComputeOrUnknown>(R"({"a":1,"a":2})"), "OK null");
  EXPECT_EQ(outcome<ComputeOrUnknown>(R"([1])"), R"(OK {"a":1})");
  // The choice is made per element, so one misfit does not affect its neighbours. "v4" turns into
  // null and its text is not kept.
  EXPECT_EQ(outcome<std::vector<ComputeOrUnknown>>(R"([{"a":1},"v4",null])"), R"(OK [{"a":1},null,null])");
}

// --- hand-written shapes -----------------------------------------------------------------

// "major.minor" as one string: no schema expresses the split.
struct Version {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  bool operator==(const Version&) const = default;
};
// Splits at the first dot, so "1.2.3" leaves "2.3" as the minor part, which is refused at the
// second dot. When the minor part fails, out.major may already be set; out is meaningful only when
// true is returned.
bool parse_version(std::string_view s, Version& out) {
  auto dot = s.find('.');
  if (dot == std::string_view::npos) return false;
  // Accepts a part only if it is digits to the last character and fits 32 bits. from_chars stops
  // quietly at the first foreign character, hence the comparison of res.ptr with the end. Leading
  // zeros pass, so "01" gives 1.
  auto number = [](std::string_view digits, std::uint32_t& n) {
    auto res = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    return !digits.empty() && res.ec == std::errc() && res.ptr == digits.data() + digits.size();
  };
  return number(s.substr(0, dot), out.major) && number(s.substr(dot + 1), out.minor);
}
bool read_version(json::Reader& r, Version& out) {
  // peek looks without consuming, so a wrong type is reported before anything is read: for [] the
  // error stands at column 0.
  if (r.peek() != '"') return r.invalid_type("a version");
  std::string_view s;
  if (!r.parse_string(s)) return false;
  // The string has been consumed by now, so the position is its closing quote: column 8 in
  // ["n","1"].
  return parse_version(s, out) || r.fail_here("invalid value: string " + json::debug_quote(s) + ", expected a version");
}
bool read_version_value(json::ValueIn& in, const json::Value& v, Version& out) {
  // The type check comes first because as_string is meant for string values. in.fail takes no
  // position, in keeping with the other errors of the value route.
  if (!v.is_string()) return in.fail("invalid type: " + v.describe() + ", expected a version");
  return parse_version(v.as_string(), out) ||
         in.fail("invalid value: " + v.describe() + ", expected a version");
}
void write_version(std::string& out, const Version& v) {
  // Passing the joined text through json::write leaves quoting to the library and makes the output
  // a JSON string rather than a number such as 1.2.
  json::write(out, std::to_string(v.major) + "." + std::to_string(v.minor));
}
constexpr auto json_schema(json::Tag<Version>) {
  // The three functions stand for reading text, reading a value and writing. They must agree on
  // the accepted shape, as the library has no description to check them against.
  return json::custom<Version>(&read_version, &read_version_value, &write_version);
}

struct Release {
  std::string name;
  std::string version;  // "major.minor" checked by hand, kept as text
  bool operator==(const Release&) const = default;
};
// Parses into a local Version, so out is touched only after success. The text is then rebuilt from
// the numbers, which drops leading zeros: "01.2" is stored as "1.2".
bool read_version_text(json::Reader& r, std::string& out) {
  Version v;
  if (!read_version(r, v)) return false;
  out = std::to_string(v.major) + "." + std::to_string(v.minor);
  return true;
}
bool read_version_text_value(json::ValueIn& in, const json::Value& v, std::string& out) {
  Version parsed;
  if (!read_version_value(in, v, parsed)) return false;
  out = v.as_string();
  return true;
}
// The added "v" sets the output apart from the stored text, which lets the test see that this
// writer ran and not the one for plain strings.
void write_version_text(std::string& out, const std::string& v) { json::write(out, "v" + v); }
constexpr auto json_schema(json::Tag<Release>) {
  return json::record("Release", json::member("name", &Release::name),
                      json::member_with("version", &Release::version,
                                        json::custom<std::string>(&read_version_text, &read_version_text_value,
                                                                  &write_version_text)));
}

TEST(Custom, HandWrittenShape) {
  EXPECT_EQ(outcome<Release>(R"({"name":"n","version":"01.2"})"), R"(OK {"name":"n","version":"v1.2"})");
  EXPECT_EQ(outcome<Release>(R"(["n","1"])"), "invalid value: string \"1\", expected a version at line 1 column 8");
  EXPECT_EQ(outcome<Release>(R"({"name":"n"})"), "missing field `version` at line 1 column 12");
  EXPECT_EQ(value_outcome<Release>(R"(["n",2])"), "invalid type: integer `2`, expected a version");
  // A custom shape works as an element of a vector, and further down inside an optional, without
  // any extra code.
  EXPECT_EQ(outcome<std::vector<Version>>(R"(["1.2","10.0"])"), R"(OK ["1.2","10.0"])");
  EXPECT_EQ(outcome<Version>("[]"), "invalid type: sequence, expected a version at line 1 column 0");
  // 99999999999 is above 4294967295, the largest 32-bit value, so from_chars reports out of range
  // and the whole string is refused.
  EXPECT_EQ(outcome<Version>(R"("99999999999.1")"),
            "invalid value: string \"99999999999.1\", expected a version at line 1 column 15");
  EXPECT_EQ(outcome<Version>(R"("12")"), "invalid value: string \"12\", expected a version at line 1 column 4");
  EXPECT_EQ(value_outcome<Version>("1"), "invalid type: integer `1`, expected a version");
  EXPECT_EQ(value_outcome<std::optional<Version>>(R"("3.4")"), R"(OK "3.4")");
}

// --- value reader --------------------------------------------------------------------------

TEST(Values, KeepDocumentOrderAndDuplicates) {
  auto v = json::parse_value(R"({"b":1,"a":[true,null,-2,1.5e300],"b":"x"})");
  ASSERT_TRUE(v.has_value());
  // Both "b" members are kept in the order they came, so the object has three entries and not two.
  ASSERT_EQ(v->as_object().size(), 3u);
  EXPECT_EQ(v->as_object()[2].key, "b");
  // With a repeated key find returns the first entry, here 1 and not "x".
  EXPECT_EQ(*v->find("b"), json::Value(1));
  EXPECT_EQ(json::to_string(*v), R"({"b":1,"a":[true,null,-2,1.5e300],"b":"x"})");
  // Because the parsed value keeps repeats, the record reader can still report them on this route.
  EXPECT_EQ(value_outcome<R>(R"({"a":1,"a":1})"), "duplicate field `a`");
  // A number outside the target's range is an "invalid value"; a wrong kind of JSON, as in the
  // next check, is an "invalid type".
  EXPECT_EQ(value_outcome<std::vector<std::uint32_t>>("[1,-1]"), "invalid value: integer `-1`, expected u32");
  EXPECT_EQ(value_outcome<std::vector<std::uint32_t>>("{}"), "invalid type: map, expected a sequence");
  // 1e39 is finite as a double but above the largest float, about 3.4e38. It parses without
  // trouble and is refused only on conversion, with the number written out in full.
  EXPECT_EQ(value_outcome<float>("1e39"),
            "invalid value: floating point `1000000000000000000000000000000000000000.0`, expected a finite f32");
}

}  // namespace
}  // namespace json_schema_test
}  // namespace tamric::json_demo
