// Internally tagged unions and enumerations that take {"NAME": {}}, read
// from text and from values, and written back.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "json/json.h"

namespace tamric::json_demo {
namespace json_internally_tagged_test {
namespace {

struct Circle {
  std::uint32_t r = 0;
  std::optional<std::string> label;
};
constexpr auto json_schema(json::Tag<Circle>) {
  // The optional label needs no special member kind: an object without it still reads, and it is
  // written as null. The array form is stricter, so ["circle",1] fails for its length.
  return json::record("Circle", json::member("r", &Circle::r), json::member("label", &Circle::label));
}

struct Rect {
  std::uint32_t w = 0;
  std::uint32_t h = 0;
};
constexpr auto json_schema(json::Tag<Rect>) {
  return json::record("Rect", json::member("w", &Rect::w), json::member("h", &Rect::h));
}

struct Shape {
  std::variant<Circle, Rect> value;
};
constexpr auto json_schema(json::Tag<Shape>) {
  // The tag names pair with the variant's alternatives by position, "circle" with Circle and
  // "rect" with Rect, so both lists must keep the same order.
  return json::internally_tagged("Shape", "kind", &Shape::value, json::payload("circle"), json::payload("rect"));
}

enum class Mood { Calm, Busy, Gone };
constexpr auto json_schema(json::Tag<Mood>) { return json::enumeration("calm", "busy", "gone").or_empty_object(); }

enum class Plain { A };
// The same kind of enumeration without or_empty_object, kept to show that {"a":{}} is refused
// unless the schema asks for it.
constexpr auto json_schema(json::Tag<Plain>) { return json::enumeration("a"); }

template <typename T>
std::string outcome(std::string_view text) {
  auto r = json::from_str<T>(text);
  // Writing the value back lets one expected string check both directions, including the tag being
  // put first and unknown members being dropped.
  return r.has_value() ? "OK " + json::to_string(*r) : r.error().display();
}

template <typename T>
std::string value_outcome(std::string_view text) {
  auto v = json::parse_value(text);
  // The prefix keeps a syntax error in the input from passing as an error of from_value. Inputs
  // that are not valid JSON therefore carry "-" in Case and skip this path.
  if (!v.has_value()) return "bad test input: " + v.error().display();
  auto r = json::from_value<T>(*v);
  return r.has_value() ? "OK " + json::to_string(*r) : r.error().display();
}

struct Case {
  std::string input;
  std::string text;        // from the reader over text
  std::string value = "";  // from the reader over a parsed value; empty: the text's without position; "-": not tried
};

std::string without_position(const std::string& text) {
  // Searches from the end because the position is the last part of the display text. Text without
  // one, such as an "OK ..." result, comes back whole.
  auto at = text.rfind(" at line ");
  return at == std::string::npos ? text : text.substr(0, at);
}

void check(const Case& c, std::string (*text_reader)(std::string_view), std::string (*value_reader)(std::string_view)) {
  SCOPED_TRACE(c.input);
  EXPECT_EQ(text_reader(c.input), c.text);
  if (c.value != "-") {
    EXPECT_EQ(value_reader(c.input), c.value.empty() ? without_position(c.text) : c.value);
  }
}

TEST(InternallyTagged, Read) {
  // Columns show when a failure is noticed. A second "kind" is reported at column 21, the end of
  // the repeated key. A second "r" is reported only at column 29, the closing brace, because the
  // case's members wait until the whole object has been read and the tag is known.
  const Case cases[] = {
      // The tag wherever it stands; written first, members in declaration order.
      {R"({"r":1,"kind":"circle"})", R"(OK {"kind":"circle","r":1,"label":null})"},
      {R"({"h":2,"kind":"rect","x":[1,{"y":2}],"w":1,"r":3})", R"(OK {"kind":"rect","w":1,"h":2})"},
      {R"({"kind":"circle","label":"a\"b","r":0})", R"(OK {"kind":"circle","r":0,"label":"a\"b"})"},
      // The tag's own failures come at once, with its position.
      {R"({"kind":"rect","kind":"rect","w":1,"h":2})", "duplicate field `kind` at line 1 column 21"},
      {R"({"w":1,"kind":5,"h":2})", "invalid type: integer `5`, expected variant identifier at line 1 column 15"},
      {R"({"kind":null})", "invalid type: null, expected variant identifier at line 1 column 12"},
      {R"({"kind":"Circle","r":1})", "unknown variant `Circle`, expected `circle` or `rect` at line 1 column 16"},
      {R"({"r":1})", "missing field `kind` at line 1 column 7"},
      {R"({})", "missing field `kind` at line 1 column 2"},
      // The case's members are read after the object, as values.
      {R"({"kind":"circle","r":1,"r":2})", "duplicate field `r` at line 1 column 29"},
      {R"({"kind":"rect","w":1})", "missing field `h` at line 1 column 21"},
      {R"({"kind":"circle"})", "missing field `r` at line 1 column 17"},
      {R"({"kind":"circle","r":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 24"},
      {R"({"kind":"circle","r":1.5})", "invalid type: floating point `1.5`, expected u32 at line 1 column 25"},
      {R"({"kind":"circle","r":1,"label":5})", "invalid type: integer `5`, expected a string at line 1 column 33"},
      // Syntax still checked in every member.
      {R"({"kind":"circle","r":1,"x":[1,]})", "trailing comma at line 1 column 31", "-"},
      {R"({"kind":"circle","r":1)", "EOF while parsing an object at line 1 column 22", "-"},
      // Array form: the tag, then every member in order.
      {R"(["circle",1,null])", R"(OK {"kind":"circle","r":1,"label":null})"},
      {R"(["rect",1,2])", R"(OK {"kind":"rect","w":1,"h":2})"},
      {R"(["circle",1])", "invalid length 1, expected struct variant Shape::Circle with 2 elements at line 1 column 12"},
      {R"(["rect"])", "invalid length 0, expected struct variant Shape::Rect with 2 elements at line 1 column 8"},
      {R"(["rect",1,2,3])", "invalid length 3, expected 2 elements in sequence at line 1 column 14"},
      {R"([])", "missing field `kind` at line 1 column 2"},
      {R"([1,2])", "invalid type: integer `1`, expected variant identifier at line 1 column 2"},
      {R"(["box",1])", "unknown variant `box`, expected `circle` or `rect` at line 1 column 6"},
      // Anything else.
      {R"("circle")", "invalid type: string \"circle\", expected internally tagged enum Shape at line 1 column 8"},
      {"null", "invalid type: null, expected internally tagged enum Shape at line 1 column 4"},
      {"", "EOF while parsing a value at line 1 column 0", "-"},
  };
  for (const auto& c : cases) check(c, outcome<Shape>, value_outcome<Shape>);
}

TEST(InternallyTagged, NestingAndLists) {
  // One list mixes the object form and the array form; both are written back as tagged objects.
  EXPECT_EQ(outcome<std::vector<Shape>>(R"([{"kind":"rect","w":1,"h":2},["circle",3,"c"]])"),
            R"(OK [{"kind":"rect","w":1,"h":2},{"kind":"circle","r":3,"label":"c"}])");
  // Members kept as values are still held to the nesting limit.
  std::string deep = std::string(127, '[') + std::string(127, ']');
  // The outer object is level 1, so the 127 brackets reach level 128. The text before them is 31
  // bytes long, which puts the last opening bracket at column 31 + 127 = 158.
  EXPECT_EQ(outcome<Shape>(R"({"kind":"rect","w":1,"h":2,"x":)" + deep + "}"),
            "recursion limit exceeded at line 1 column 158");
}

TEST(EmptyObjectEnumerations, Read) {
  // For two keys the readers differ: over text, reading stops at the comma in column 11, while
  // over a value the whole map is at hand and its key count is refused. A list is refused before
  // its bracket, at column 8, but a map must be read to its end, column 15, to learn that it is
  // not empty.
  const Case cases[] = {
      {R"("busy")", R"(OK "busy")"},
      {R"({"gone":null})", R"(OK "gone")"},
      {R"({"calm":{}})", R"(OK "calm")"},
      {R"({"calm": { } })", R"(OK "calm")"},
      {R"({"calm":{"a":1}})", "invalid type: map, expected unit at line 1 column 15"},
      {R"({"calm":[]})", "invalid type: sequence, expected unit at line 1 column 8"},
      {R"({"calm":{},"busy":{}})", "expected value at line 1 column 11", "invalid value: map, expected map with a single key"},
      {R"({"Calm":{}})", "unknown variant `Calm`, expected one of `calm`, `busy`, `gone` at line 1 column 7"},
  };
  for (const auto& c : cases) check(c, outcome<Mood>, value_outcome<Mood>);
  // Only where asked for.
  check({R"({"a":{}})", "invalid type: map, expected unit at line 1 column 5"}, outcome<Plain>, value_outcome<Plain>);
}

}  // namespace
}  // namespace json_internally_tagged_test
}  // namespace tamric::json_demo
