// Audience definitions read from text and written in their canonical form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ab_media/audience/audience.h"
#include "json/json.h"

namespace tamric::ab_media::audience {
namespace ab_media_audience_test {
namespace {

// The written form, or "error: " and the reader's message without its position.
std::string outcome(const std::string& text) {
  auto r = json::from_str<Audience>(text);
  if (!r.has_value()) return "error: " + r.error().message;
  return r->to_json();
}

// expected is the whole result of outcome: the canonical text for accepted input, or the "error: "
// line for refused input.
struct Case {
  std::string input;
  std::string expected;
};

void check(const std::vector<Case>& cases) {
  // All cases share this line, so the input is printed to show which one failed; EXPECT_EQ lets
  // the rest still run.
  for (const auto& c : cases) EXPECT_EQ(outcome(c.input), c.expected) << c.input;
}

// Shared end of the messages for an unknown kind; the names and their order must match the
// reader's.
const std::string kKinds = "expected one of `advertiser`, `lookalike`, `rulebased`";

// A lookalike audience "l" on "s" with the given members after "reach".
std::string lookalike_with(const std::string& members) {
  // members is pasted in right after the number, so it must be empty or begin with a comma.
  return R"({"kind":"lookalike","id":"l","source_ref":"s","reach":1)" + members + "}";
}
// Both arguments are JSON texts, not C++ values: "null" gives null, while a string would need its
// own quotes. The writer leaves no member out, so absent optional members appear here as null.
std::string lookalike_written(const std::string& exclude, const std::string& mutable_data = "null") {
  return R"({"kind":"lookalike","id":"l","source_ref":"s","reach":1,"exclude_seed_audience":)" + exclude +
         R"(,"mutable":)" + mutable_data + "}";
}
// A rule-based audience "r" on "s" with the given members.
std::string rule_based_with(const std::string& members) {
  return R"({"kind":"rulebased","id":"r","source_ref":"s")" + members + "}";
}
// The "mutable" member is fixed at null, so this form suits only audiences without mutable data.
// filters and combine are JSON texts.
std::string rule_based_written(const std::string& filters, const std::string& combine) {
  return R"({"kind":"rulebased","id":"r","source_ref":"s","filters":)" + filters + R"(,"combine":)" + combine +
         R"(,"mutable":null})";
}

// The kind decides which members count, so "reach" is dropped from an advertiser even though a
// lookalike needs it. Kind names must match exactly: "Advertiser" and "rule_based" are both
// refused. A number as kind is a type error, not an unknown variant. A repeated "kind" fails even
// with the same value twice. An empty array has no first element to name the kind and so reports
// it as missing. In the last case the escaped letter is written back as the two UTF-8 bytes c3 a9,
// and the slash stays unescaped.
TEST(Audience, Kinds) {
  check({
      // "kind" wherever it stands; written first, every member present.
      {R"({"id":"a","kind":"advertiser","audience_type":"t"})",
       R"({"kind":"advertiser","id":"a","audience_type":"t","audience_size":null,"mutable":null})"},
      {R"({"audience_size":7,"audience_type":"t","id":"a","kind":"advertiser"})",
       R"({"kind":"advertiser","id":"a","audience_type":"t","audience_size":7,"mutable":null})"},
      // Unknown members and members of other kinds are dropped.
      {R"({"kind":"advertiser","id":"a","audience_type":"t","reach":5,"x":{"y":[1]}})",
       R"({"kind":"advertiser","id":"a","audience_type":"t","audience_size":null,"mutable":null})"},
      {R"({"kind":"Advertiser","id":"a","audience_type":"t"})", "error: unknown variant `Advertiser`, " + kKinds},
      {R"({"kind":"rule_based","id":"r","source_ref":"s"})", "error: unknown variant `rule_based`, " + kKinds},
      {R"({"kind":1,"id":"a"})", "error: invalid type: integer `1`, expected variant identifier"},
      {R"({"kind":"advertiser","id":"a","kind":"advertiser","audience_type":"t"})",
       "error: duplicate field `kind`"},
      {R"({"id":"a","audience_type":"t"})", "error: missing field `kind`"},
      {"[]", "error: missing field `kind`"},
      {R"("advertiser")", "error: invalid type: string \"advertiser\", expected internally tagged enum Audience"},
      {"null", "error: invalid type: null, expected internally tagged enum Audience"},
      {R"({"kind":"advertiser","id":"a","id":"b","audience_type":"t"})", "error: duplicate field `id`"},
      {R"({"kind":"advertiser","id":5,"audience_type":"t"})", "error: invalid type: integer `5`, expected a string"},
      // Texts are written with only the quotation mark, backslash and control
      // characters escaped.
      {R"({"kind":"advertiser","id":"\u00e9\"\\\n/","audience_type":""})",
       "{\"kind\":\"advertiser\",\"id\":\"\xc3\xa9\\\"\\\\\\n/\",\"audience_type\":\"\",\"audience_size\":null,"
       "\"mutable\":null}"},
  });
}

// "reach" is a 32-bit unsigned number: 4294967295 (2^32 - 1) is the largest accepted. One more, or
// -1, is an integer out of range and gives "invalid value", while 10.5, 1e2 and "1" are of another
// kind and give "invalid type". The exponent alone makes 1e2 a floating point number, shown as
// 100.0. When several members are missing, the first in declaration order is named, so an input
// with only the kind and "reach" reports "id", not "source_ref".
TEST(Audience, Lookalike) {
  // Lengths in the array messages leave out the kind: ["lookalike","l","s",100] has four elements
  // but reports length 3 against the 5 members. Optional members may be missing from an object,
  // yet an array must spell them out as null. Too many elements give a different message,
  // "expected 5 elements in sequence".
  check({
      {lookalike_with(""), lookalike_written("null")},
      {lookalike_with(R"(,"exclude_seed_audience":null)"), lookalike_written("null")},
      {lookalike_with(R"(,"exclude_seed_audience":false)"), lookalike_written("false")},
      {lookalike_with(R"(,"exclude_seed_audience":1)"), "error: invalid type: integer `1`, expected a boolean"},
      {R"({"kind":"lookalike","id":"l","source_ref":"s"})", "error: missing field `reach`"},
      {R"({"kind":"lookalike","reach":1})", "error: missing field `id`"},
      {R"({"kind":"lookalike","id":"l","source_ref":"s","reach":null})",
       "error: invalid type: null, expected u32"},
      {R"({"kind":"lookalike","id":"l","source_ref":"s","reach":4294967295})",
       R"({"kind":"lookalike","id":"l","source_ref":"s","reach":4294967295,"exclude_seed_audience":null,"mutable":null})"},
      {R"({"kind":"lookalike","id":"l","source_ref":"s","reach":4294967296})",
       "error: invalid value: integer `4294967296`, expected u32"},
      {R"({"kind":"lookalike","id":"l","source_ref":"s","reach":-1})",
       "error: invalid value: integer `-1`, expected u32"},
      {R"({"kind":"lookalike","id":"l","source_ref":"s","reach":10.5})",
       "error: invalid type: floating point `10.5`, expected u32"},
      {R"({"kind":"lookalike","id":"l","source_ref":"s","reach":1e2})",
       "error: invalid type: floating point `100.0`, expected u32"},
      {R"({"kind":"lookalike","id":"l","source_ref":"s","reach":"1"})",
       "error: invalid type: string \"1\", expected u32"},
      // Array form: the kind, then every member in declaration order.
      {R"(["lookalike","l","s",100,null,null])",
       R"({"kind":"lookalike","id":"l","source_ref":"s","reach":100,"exclude_seed_audience":null,"mutable":null})"},
      {R"(["lookalike","l","s",100])",
       "error: invalid length 3, expected struct variant Audience::Lookalike with 5 elements"},
      {R"(["advertiser","a","t"])",
       "error: invalid length 2, expected struct variant Audience::Advertiser with 4 elements"},
      {R"(["rulebased"])", "error: invalid length 0, expected struct variant Audience::RuleBased with 5 elements"},
      {R"(["advertiser","a","t",null,null,1])", "error: invalid length 5, expected 4 elements in sequence"},
      {R"(["lookalike","l","s",1,null,null,null])", "error: invalid length 6, expected 5 elements in sequence"},
  });
}

// A status may be a plain name or an object with that name as its one key, whose value must be
// null or an empty object. Both forms are written back as the plain name: {"ready":null} becomes
// "ready". An object with no key and one with two keys fail with the same message.
TEST(Audience, MutableData) {
  // Members come out in declaration order whatever the input order, and "extra" is dropped.
  // "created_at" is plain text to the reader, so "not a date" passes through unchanged.
  check({
      {lookalike_with(R"(,"mutable":{"status":"published","name":"n","extra":1})"),
       lookalike_written("null", R"({"name":"n","status":"published","created_at":null})")},
      {lookalike_with(R"(,"mutable":{"name":"n","status":{"ready":null},"created_at":"not a date"})"),
       lookalike_written("null", R"({"name":"n","status":"ready","created_at":"not a date"})")},
      {lookalike_with(R"(,"mutable":{"name":"n","status":{"published_as_intermediate":{}}})"),
       lookalike_written("null", R"({"name":"n","status":"published_as_intermediate","created_at":null})")},
      {lookalike_with(R"(,"mutable":["n","ready",null])"),
       lookalike_written("null", R"({"name":"n","status":"ready","created_at":null})")},
      {lookalike_with(R"(,"mutable":{})"), "error: missing field `name`"},
      {lookalike_with(R"(,"mutable":{"name":"n"})"), "error: missing field `status`"},
      {lookalike_with(R"(,"mutable":5)"), "error: invalid type: integer `5`, expected struct MutableAudienceData"},
      {lookalike_with(R"(,"mutable":["n"])"),
       "error: invalid length 1, expected struct MutableAudienceData with 3 elements"},
      {lookalike_with(R"(,"mutable":["n","ready",null,1])"),
       "error: invalid length 4, expected 3 elements in sequence"},
      // Enumerations.
      {lookalike_with(R"(,"mutable":{"name":"n","status":"Ready"})"),
       "error: unknown variant `Ready`, expected one of `ready`, `published`, `published_as_intermediate`"},
      {lookalike_with(R"(,"mutable":{"name":"n","status":{"ready":null,"published":null}})"),
       "error: invalid value: map, expected map with a single key"},
      {lookalike_with(R"(,"mutable":{"name":"n","status":{}})"),
       "error: invalid value: map, expected map with a single key"},
      {lookalike_with(R"(,"mutable":{"name":"n","status":{"ready":1}})"),
       "error: invalid type: integer `1`, expected unit"},
      {lookalike_with(R"(,"mutable":{"name":"n","status":{"ready":{"a":1}}})"),
       "error: invalid type: map, expected unit"},
      {lookalike_with(R"(,"mutable":{"name":"n","status":5})"),
       "error: invalid type: integer `5`, expected string or map"},
      {lookalike_with(R"(,"mutable":{"name":"n","status":null})"),
       "error: invalid type: null, expected string or map"},
  });
}

// Null and an empty list stay distinct: an absent "combine" is written as null, an empty one as
// []. "filters" names two things here, the optional object of the audience and the required list
// inside it, so an absent outer one is accepted while a null list is refused. Filters and
// combinators can be given as objects or as arrays, and come out as objects.
TEST(Audience, RuleBased) {
  // Already in written form, with operator, attribute and values in that order, so the same text
  // can stand in both the input and the expected output.
  const std::string filter = R"({"operator":"contains_any_of","attribute":"a","values":["x"]})";
  check({
      {rule_based_with(""), rule_based_written("null", "null")},
      {rule_based_with(R"(,"combine":[])"), rule_based_written("null", "[]")},
      {rule_based_with(R"(,"filters":{"filters":[],"boolean_op":"or"})"),
       rule_based_written(R"({"boolean_op":"or","filters":[]})", "null")},
      {rule_based_with(R"(,"filters":{"boolean_op":"and","filters":[)" + filter +
                       R"(,{"operator":"empty","attribute":"b","values":[]},["not_empty","c",null]]})"),
       rule_based_written(R"({"boolean_op":"and","filters":[)" + filter +
                              R"(,{"operator":"empty","attribute":"b","values":[]},)"
                              R"({"operator":"not_empty","attribute":"c","values":null}]})",
                          "null")},
      {rule_based_with(R"(,"combine":[{"source_ref":"t","operator":{"diff":{}}},)"
                       R"(["union","u",{"boolean_op":{"or":null},"filters":[]}]])"),
       rule_based_written("null", R"([{"operator":"diff","source_ref":"t","filters":null},)"
                                  R"({"operator":"union","source_ref":"u","filters":{"boolean_op":"or","filters":[]}}])")},
      {rule_based_with(R"(,"filters":{"boolean_op":"and"})"), "error: missing field `filters`"},
      {rule_based_with(R"(,"filters":{"boolean_op":"and","filters":null})"),
       "error: invalid type: null, expected a sequence"},
      {rule_based_with(R"(,"filters":{"boolean_op":"xor","filters":[]})"),
       "error: unknown variant `xor`, expected `and` or `or`"},
      {rule_based_with(R"(,"filters":"and")"), "error: invalid type: string \"and\", expected struct AudienceFilters"},
      {rule_based_with(R"(,"filters":["and"])"),
       "error: invalid length 1, expected struct AudienceFilters with 2 elements"},
      {rule_based_with(R"(,"filters":["and",[],1])"), "error: invalid length 3, expected 2 elements in sequence"},
      {rule_based_with(R"(,"filters":{"boolean_op":"and","filters":[true]})"),
       "error: invalid type: boolean `true`, expected struct AudienceFilter"},
      {rule_based_with(R"(,"filters":{"boolean_op":"and","filters":[["empty","a"]]})"),
       "error: invalid length 2, expected struct AudienceFilter with 3 elements"},
      {rule_based_with(R"(,"filters":{"boolean_op":"and","filters":[{"operator":"Empty","attribute":"a"}]})"),
       "error: unknown variant `Empty`, expected one of `contains_any_of`, `contains_none_of`, "
       "`contains_all_of`, `empty`, `not_empty`"},
      {rule_based_with(R"(,"filters":{"boolean_op":"and","filters":[{"operator":"empty","attribute":"a","values":"x"}]})"),
       "error: invalid type: string \"x\", expected a sequence"},
      {rule_based_with(R"(,"filters":{"boolean_op":"and","filters":[{"operator":"empty","attribute":"a","values":[1]}]})"),
       "error: invalid type: integer `1`, expected a string"},
      {rule_based_with(R"(,"combine":{})"), "error: invalid type: map, expected a sequence"},
      {rule_based_with(R"(,"combine":[5])"), "error: invalid type: integer `5`, expected struct AudienceCombinator"},
      {rule_based_with(R"(,"combine":[["union","x"]])"),
       "error: invalid length 2, expected struct AudienceCombinator with 3 elements"},
      {rule_based_with(R"(,"combine":[{"operator":"join","source_ref":"x"}])"),
       "error: unknown variant `join`, expected one of `intersect`, `union`, `diff`"},
      {rule_based_with(R"(,"combine":[{"operator":"union"}])"), "error: missing field `source_ref`"},
  });
}

TEST(Audience, ErrorsCarryThePositionAfterTheAudience) {
  auto r = json::from_str<Audience>("{\"kind\":\"lookalike\",\n\"id\":\"l\"}");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().display(), "missing field `source_ref` at line 2 column 9");
  // The kind's own failures stand where it is read.
  r = json::from_str<Audience>("{\"id\":\"l\",\n\"kind\":\"other\",\"reach\":1}");
  EXPECT_EQ(r.error().display(), "unknown variant `other`, " + kKinds + " at line 2 column 14");
}

TEST(Audience, ReadsFromValuesAndStripsMutableData) {
  // Written exactly as to_json writes it, "kind" first and each member present, because the text
  // is compared with the output further down.
  const std::string text =
      R"({"kind":"rulebased","id":"r","source_ref":"s","filters":null,"combine":[],)"
      R"("mutable":{"name":"n","status":"ready","created_at":null}})";
  auto from_text = json::from_str<Audience>(text);
  ASSERT_TRUE(from_text.has_value());
  auto from_value = json::from_value<Audience>(*json::parse_value(text));
  ASSERT_TRUE(from_value.has_value());
  // Text and parsed values go through different entry points, which must agree on the same
  // audience.
  EXPECT_EQ(*from_text, *from_value);
  EXPECT_EQ(from_text->to_json(), text);
  EXPECT_EQ(from_text->id(), "r");

  Audience stripped = strip_mutable_data(*from_text);
  // Only the mutable data goes: the empty "combine" list stays [] and does not turn into null.
  EXPECT_EQ(stripped.to_json(), rule_based_written("null", "[]"));
  // The audience passed in must keep its mutable data; stripping shows only in the returned one.
  EXPECT_TRUE(std::get<Audience::RuleBased>(from_text->value).mutable_data.has_value());
}

}  // namespace
}  // namespace ab_media_audience_test
}  // namespace tamric::ab_media::audience
