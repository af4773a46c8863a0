// The reader over text: syntax messages with their positions, scalars,
// integer and float rules, nesting.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "demo_types.h"

namespace tamric::json_demo {
namespace json_reader_test {
namespace {

// "OK" or the error's display text.
template <typename T>
std::string outcome(std::string_view text) {
  // The value itself is dropped, so tests that care about what was read must call from_str
  // directly.
  auto r = json::from_str<T>(text);
  return r.has_value() ? "OK" : r.error().display();
}

struct Case {
  std::string input;
  std::string expected;
};
// GoogleTest finds this overload through the namespace of Case and uses it to show the parameter.
// The inputs hold control characters and broken UTF-8, which would be hard to read in the default
// dump of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << json::debug_quote(c.input); }

// Syntax errors are the same whatever type is read; R { a: u32 } and the
// generic value stand for all.
class SyntaxErrors : public testing::TestWithParam<Case> {};
// The generic value takes any well-formed JSON, so type mismatches cannot hide the syntax error
// under test.
TEST_P(SyntaxErrors, Value) { EXPECT_EQ(outcome<json::Value>(GetParam().input), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Cases, SyntaxErrors,
    testing::Values(
        Case{"", "EOF while parsing a value at line 1 column 0"},
        Case{"   \n  ", "EOF while parsing a value at line 2 column 2"},
        Case{"x", "expected value at line 1 column 1"},
        Case{"1 x", "trailing characters at line 1 column 3"},
        Case{"{\"a\":1} x", "trailing characters at line 1 column 9"},
        Case{"[1,]", "trailing comma at line 1 column 4"},
        Case{"{\"a\":1,}", "trailing comma at line 1 column 8"},
        Case{"[1 2]", "expected `,` or `]` at line 1 column 4"},
        Case{"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
        Case{"{\"a\" 1}", "expected `:` at line 1 column 6"},
        Case{"{1:2}", "key must be a string at line 1 column 2"},
        Case{"[1", "EOF while parsing a list at line 1 column 2"},
        Case{"[1,", "EOF while parsing a value at line 1 column 3"},
        Case{"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
        Case{"{\"a\"", "EOF while parsing an object at line 1 column 4"},
        Case{"{", "EOF while parsing an object at line 1 column 1"},
        Case{"\"ab", "EOF while parsing a string at line 1 column 3"},
        Case{"\"a\\", "EOF while parsing a string at line 1 column 3"},
        Case{"\"\\x\"", "invalid escape at line 1 column 3"},
        Case{"\"\\u12G4\"", "invalid escape at line 1 column 7"},
        Case{"\"\\u12", "EOF while parsing a string at line 1 column 5"},
        Case{"\"\\uD800\"", "unexpected end of hex escape at line 1 column 8"},
        Case{"\"\\uD800\\n\"", "unexpected end of hex escape at line 1 column 9"},
        Case{"\"\\uD800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
        Case{"\"\\uDC00\"", "lone leading surrogate in hex escape at line 1 column 7"},
        Case{"\"a\x01\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
        Case{"\"a\nb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
        Case{"\"\xff\"", "invalid unicode code point at line 1 column 2"},
        Case{"\"\xc3(\"", "invalid unicode code point at line 1 column 3"},
        Case{"\"\xed\xa0\x80\"", "invalid unicode code point at line 1 column 3"},
        Case{"01", "invalid number at line 1 column 2"},
        Case{"-", "EOF while parsing a value at line 1 column 1"},
        Case{"-x", "invalid number at line 1 column 2"},
        Case{"1.", "EOF while parsing a value at line 1 column 2"},
        Case{"1.x", "invalid number at line 1 column 3"},
        Case{"1e", "EOF while parsing a value at line 1 column 2"},
        Case{"1e+x", "invalid number at line 1 column 4"},
        Case{"1e400", "number out of range at line 1 column 5"},
        Case{"[\n-1e99999999999999999999]", "number out of range at line 2 column 23"},
        Case{"tru", "EOF while parsing a value at line 1 column 3"},
        Case{"trux", "expected ident at line 1 column 4"},
        Case{"nul", "EOF while parsing a value at line 1 column 3"},
        Case{"[\n1,\n", "EOF while parsing a value at line 3 column 0"},
        Case{"\xef\xbb\xbf{}", "expected value at line 1 column 1"},
        Case{"[1]\n\n  ]", "trailing characters at line 3 column 3"},
        // Separators after whitespace, and missing between others.
        Case{"[1 ,]", "trailing comma at line 1 column 5"},
        Case{"[1,\n]", "trailing comma at line 2 column 1"},
        Case{"{\"a\":1 ,}", "trailing comma at line 1 column 9"},
        Case{"{\"a\":1,\"b\"}", "expected `:` at line 1 column 11"},
        Case{"{\"a\" :1, \"b\":}", "expected value at line 1 column 14"},
        Case{"[1,,2]", "expected value at line 1 column 4"},
        Case{"[,1]", "expected value at line 1 column 2"},
        Case{"{,}", "key must be a string at line 1 column 2"},
        Case{"{\"a\":1,,}", "key must be a string at line 1 column 8"},
        Case{"[1\t,\t2]x", "trailing characters at line 1 column 8"},
        // One space after a comma, as Python writes by default, and what
        // only looks like it.
        Case{"[1, ]", "trailing comma at line 1 column 5"},
        Case{"[1, 2, ,3]", "expected value at line 1 column 8"},
        Case{"[1,  ]", "trailing comma at line 1 column 6"},
        Case{"[1, ", "EOF while parsing a value at line 1 column 4"},
        Case{"[1, 2] x", "trailing characters at line 1 column 8"},
        Case{"{\"a\": 1, }", "trailing comma at line 1 column 10"},
        Case{"{\"a\": 1, \"b\"}", "expected `:` at line 1 column 13"},
        Case{"{\"a\": 1, 2}", "key must be a string at line 1 column 10"},
        Case{"{\"a\": 1, ", "EOF while parsing a value at line 1 column 9"},
        Case{"{\"a\": 1, \"", "EOF while parsing a string at line 1 column 10"}));

TEST(Reader, IssueExamplesForRecord) {
  EXPECT_EQ(outcome<R>(""), "EOF while parsing a value at line 1 column 0");
  EXPECT_EQ(outcome<R>("x"), "expected value at line 1 column 1");
  EXPECT_EQ(outcome<R>("{}"), "missing field `a` at line 1 column 2");
  // A mismatched scalar is read first and placed at its last byte, here the closing quote in
  // column 8. The list in the next check is refused before its bracket is consumed, so its column
  // is 5, that of the colon.
  EXPECT_EQ(outcome<R>(R"({"a":"x"})"), "invalid type: string \"x\", expected u32 at line 1 column 8");
  EXPECT_EQ(outcome<R>(R"({"a":[1]})"), "invalid type: sequence, expected u32 at line 1 column 5");
  // Column 10 is the closing quote of the second key: the repeat is refused before its value is
  // read.
  EXPECT_EQ(outcome<R>(R"({"a":1,"a":2})"), "duplicate field `a` at line 1 column 10");
  EXPECT_EQ(outcome<R>(R"({"a":1} x)"), "trailing characters at line 1 column 9");
  EXPECT_EQ(outcome<std::vector<std::uint32_t>>("[1,]"), "trailing comma at line 1 column 4");
  // The limit is met at the 128th bracket, before the reader can notice that the input ends there.
  EXPECT_EQ(outcome<json::Value>(std::string(128, '[')), "recursion limit exceeded at line 1 column 128");
}

// Records read from text with one space after each comma and colon (the
// form Python writes by default) give what the compact text gives, with the
// members in any order, unknown or repeated; errors name the same thing, at
// a place later by the spaces before it.
TEST(Reader, RecordsWithSpacedSeparators) {
  // Gives the rewritten document on success and the error text on failure, so both kinds of
  // outcome can be compared as strings.
  const auto read = [](std::string_view text) {
    auto r = json::from_str<std::vector<Settings>>(text);
    return r.has_value() ? json::to_string(*r) : r.error().display();
  };
  // Removes the byte after each separator and searches again from the start; every pass shortens
  // the text, so the loop ends. It does not know about quotes, so the test documents must not hold
  // a comma or colon followed by a space inside a string.
  const auto compact = [](std::string text) {
    for (const std::string_view separator : {", ", ": "}) {
      for (std::size_t at; (at = text.find(separator)) != std::string::npos;) text.erase(at + 1, 1);
    }
    return text;
  };
  // Members shared by all the documents below. The nested records in the list carry spaced
  // separators as well.
  const std::string rest = R"("dependencies": [{"tableName": "t", "nodeId": "n"}, {"tableName": "u", "nodeId": "m"}], )"
                           R"("color": "BLUE", "epsilon": 0.5)";
  // In turn: two full records, the second with other members; members out of order; unknown names
  // close to "name", one shorter and one longer; a repeated member; no name at all; and a trailing
  // comma.
  const std::string spaced[] = {
      R"([{"name": "x", "limit": 3, "comment": "c", "dropInvalidRows": false, )" + rest + "}, {\"name\": \"y\", " +
          rest + R"(, "scale": 2, "extra": [1, {"k": null}]}])",
      R"([{"dropInvalidRows": false, )" + rest + R"(, "limit": 3, "name": "x"}])",
      R"([{"name": "x", "nam": 1, "names": [2, 3], )" + rest + "}]",
      R"([{"name": "x", "name": "y", )" + rest + "}]",
      R"([{"limit": 3, )" + rest + "}]",
      R"([{"name": "x", )" + rest + ", }]",
  };
  for (const std::string& text : spaced) {
    const std::string expected = read(compact(text));
    const std::string got = read(text);
    const std::size_t place = expected.find(" at line ");
    // Only the part before the position is compared, since the removed spaces shift the columns.
    // When there is no position, find gives npos and substr keeps the whole text, so successful
    // results are compared in full.
    EXPECT_EQ(got.substr(0, got.find(" at line ")), expected.substr(0, place)) << text;
  }
  // The loop would also pass if both forms failed in the same way. This makes sure that the first
  // document was really read; the nine characters are the start of the written list.
  EXPECT_EQ(read(spaced[0]).substr(0, 9), R"([{"name":)");
  // The second "name" ends at column 21 here and would end at column 19 in the compact text, as
  // two spaces stand before it.
  EXPECT_EQ(read(spaced[3]), "duplicate field `name` at line 1 column 21");
}

TEST(Reader, NestingLimit) {
  // 127 levels are the most that may be open at once; one more pair around them fails at the 128th
  // opening bracket.
  std::string ok = std::string(127, '[') + std::string(127, ']');
  EXPECT_EQ(outcome<json::Value>(ok), "OK");
  EXPECT_EQ(outcome<json::Value>("[" + ok + "]"), "recursion limit exceeded at line 1 column 128");
  std::string objects;
  for (int i = 0; i < 127; ++i) objects += "{\"k\":";
  EXPECT_EQ(outcome<json::Value>(objects + "1" + std::string(127, '}')), "OK");
  // Each opening {"k": takes 5 bytes, so the 128th brace stands at 127 * 5 + 1 = 636. With the
  // scalar 1 in its place, as in the check before, no level is added and the text reads.
  EXPECT_EQ(outcome<json::Value>(objects + "{}" + std::string(127, '}')),
            "recursion limit exceeded at line 1 column " + std::to_string(127 * 5 + 1));
  // Typed lists count the same way.
  using Deep = std::vector<std::vector<std::vector<std::uint32_t>>>;
  EXPECT_EQ(outcome<Deep>("[[[1]]]"), "OK");
  // A huge input of openings fails at the limit, not by exhausting the stack.
  EXPECT_EQ(outcome<json::Value>(std::string(1000000, '[')), "recursion limit exceeded at line 1 column 128");
}

TEST(Reader, StringsDecode) {
  auto s = json::from_str<std::string>(R"("a\"b\\c\/d\b\f\n\r\t\u00e9\uD83D\uDE00\u0000")");
  ASSERT_TRUE(s.has_value()) << s.error().display();
  EXPECT_EQ(*s, std::string("a\"b\\c/d\b\f\n\r\t\xc3\xa9\xf0\x9f\x98\x80\0", 19));
  // Raw UTF-8 passes through unchanged, up to U+10FFFF, the last code point there is.
  EXPECT_EQ(*json::from_str<std::string>("\"\xe2\x82\xac\xf4\x8f\xbf\xbf\""), "\xe2\x82\xac\xf4\x8f\xbf\xbf");
  // \xf4\x90 would begin a code point above U+10FFFF, which shows only at the second byte, column
  // 3. In the next check \xc0 can never begin a sequence, so column 2 is named. In the last one
  // the closing quote in column 4 stands where a third byte is due.
  EXPECT_EQ(outcome<std::string>("\"\xf4\x90\x80\x80\""), "invalid unicode code point at line 1 column 3");
  EXPECT_EQ(outcome<std::string>("\"\xc0\xaf\""), "invalid unicode code point at line 1 column 2");
  EXPECT_EQ(outcome<std::string>("\"\xe2\x82\""), "invalid unicode code point at line 1 column 4");
}

// Long strings are scanned eight bytes at a time: the byte that stops the
// scan must be found, and placed, at every offset within a word.
TEST(Reader, LongStringsStopAtEveryOffset) {
  // Twenty offsets cover two whole eight-byte words and part of a third, so the stopping byte
  // falls on each position in a word at least twice.
  for (std::size_t at = 0; at < 20; ++at) {
    const std::string before(at, 'a'), after(19 - at, 'b');
    // One for the opening quote and one because columns start at 1: with nothing before it, the
    // bad byte is in column 2.
    const std::string column = std::to_string(at + 2);
    EXPECT_EQ(outcome<std::string>("\"" + before + "\x01" + after + "\""),
              "control character (\\u0000-\\u001F) found while parsing a string at line 1 column " + column);
    EXPECT_EQ(outcome<std::string>("\"" + before + "\xff" + after + "\""),
              "invalid unicode code point at line 1 column " + column);
    // Here the scan has to stop and then go on: the bytes before and after the escape must both
    // survive. The next check asks the same of a valid two-byte character.
    EXPECT_EQ(*json::from_str<std::string>("\"" + before + "\\t" + after + "\""), before + "\t" + after);
    EXPECT_EQ(*json::from_str<std::string>("\"" + before + "\xc3\xa9" + after + "\""), before + "\xc3\xa9" + after);
    // Without a closing quote the column is the count of bytes present: the opening quote and the
    // letters.
    EXPECT_EQ(outcome<std::string>("\"" + before), "EOF while parsing a string at line 1 column " + std::to_string(at + 1));
  }
}

// A string is read into its field directly: built there when it holds an
// escape, copied from the text when not. Strings of every length with an
// escape at every offset, next to strings without, keep their own bytes.
TEST(Reader, StringsOfEveryLengthIntoTheirFields) {
  for (std::size_t n = 0; n <= 40; ++n) {
    // When at equals n no position matches, so that last round tries a string without an escape.
    for (std::size_t at = 0; at <= n; ++at) {
      std::string text, written;
      for (std::size_t i = 0; i < n; ++i) {
        // text is the decoded form and written its JSON form. For n = 3 and at = 1 they are a,
        // tab, c against a\tc. The running letters make a lost or shifted byte visible.
        text += i == at ? '\t' : static_cast<char>('a' + i % 26);
        written += i == at ? std::string("\\t") : std::string(1, static_cast<char>('a' + i % 26));
      }
      // As long as the decoded text but of one repeated letter, so bytes that strayed from one
      // field into the other would show.
      const std::string other(n, 'z');
      SCOPED_TRACE(testing::Message() << "length " << n << " offset " << at);
      // The first record pairs an escaped string with a plain one. The second has its members in
      // reverse order and both escaped, so two strings in a row must be built without disturbing
      // each other.
      const std::string doc = R"([{"tableName":")" + written + R"(","nodeId":")" + other + R"("},)" +
                              R"({"nodeId":")" + written + R"(","tableName":")" + written + R"("}])";
      auto typed = json::from_str<std::vector<TableMapping>>(doc);
      ASSERT_TRUE(typed.has_value()) << typed.error().display();
      EXPECT_EQ(*typed, (std::vector<TableMapping>{{text, other}, {text, text}}));
      auto value = json::parse_value(doc);
      ASSERT_TRUE(value.has_value()) << value.error().display();
      // The path through a parsed value must give the same records as the direct read.
      EXPECT_EQ(*json::from_value<std::vector<TableMapping>>(*value), *typed);
      // Map keys are decoded as well, so the escape is placed in the key this time.
      auto map = json::from_str<std::map<std::string, std::string>>(R"({")" + written + R"(":")" + other + R"("})");
      ASSERT_TRUE(map.has_value()) << map.error().display();
      EXPECT_EQ(*map, (std::map<std::string, std::string>{{text, other}}));
    }
  }
}

TEST(Reader, ScalarTypeMismatches) {
  EXPECT_EQ(outcome<std::string>("5"), "invalid type: integer `5`, expected a string at line 1 column 1");
  EXPECT_EQ(outcome<std::string>("null"), "invalid type: null, expected a string at line 1 column 4");
  EXPECT_EQ(outcome<bool>("\"true\""), "invalid type: string \"true\", expected a boolean at line 1 column 6");
  EXPECT_EQ(outcome<bool>(" 1.5"), "invalid type: floating point `1.5`, expected a boolean at line 1 column 4");
  // Lists and maps are refused before their opening byte is consumed, hence column 0; scalars are
  // named at their last byte.
  EXPECT_EQ(outcome<std::vector<bool>>("{}"), "invalid type: map, expected a sequence at line 1 column 0");
  EXPECT_EQ(outcome<std::vector<bool>>("[true,0]"),
            "invalid type: integer `0`, expected a boolean at line 1 column 7");
  EXPECT_EQ(outcome<std::string>("\"a\\\"b\""), "OK");
  // The message shows the decoded string escaped again, while the column counts the bytes of the
  // input: the closing quote is the eighth.
  EXPECT_EQ(outcome<std::uint32_t>("\"a\\\"b\\n\""),
            "invalid type: string \"a\\\"b\\n\", expected u32 at line 1 column 8");
  // Describing a malformed value reports its own syntax error.
  EXPECT_EQ(outcome<std::string>("tx"), "expected ident at line 1 column 2");
  EXPECT_EQ(outcome<std::string>("1e999"), "number out of range at line 1 column 5");
}

TEST(Reader, IntegerRules) {
  // One input with the outcome expected for each of the four integer types.
  struct IntCase {
    std::string input;
    std::string u32, i32, i64, u64;
  };
  // Two messages are kept apart. An integer that does not fit the type is an "invalid value".
  // Anything read as floating point is an "invalid type", even when it is whole, such as 1.0 or
  // 1e2. -0 counts as floating point too, as an integer could not keep its sign. The inputs sit at
  // the edges of the types: 4294967295 is the last u32, and 9223372036854775808 is one past the
  // last i64.
  const IntCase cases[] = {
      {"0", "OK", "OK", "OK", "OK"},
      {"4294967295", "OK", "invalid value: integer `4294967295`, expected i32 at line 1 column 10", "OK", "OK"},
      {"4294967296", "invalid value: integer `4294967296`, expected u32 at line 1 column 10",
       "invalid value: integer `4294967296`, expected i32 at line 1 column 10", "OK", "OK"},
      {"-1", "invalid value: integer `-1`, expected u32 at line 1 column 2", "OK", "OK",
       "invalid value: integer `-1`, expected u64 at line 1 column 2"},
      {"-0", "invalid type: floating point `-0.0`, expected u32 at line 1 column 2",
       "invalid type: floating point `-0.0`, expected i32 at line 1 column 2",
       "invalid type: floating point `-0.0`, expected i64 at line 1 column 2",
       "invalid type: floating point `-0.0`, expected u64 at line 1 column 2"},
      {"-2147483649", "invalid value: integer `-2147483649`, expected u32 at line 1 column 11",
       "invalid value: integer `-2147483649`, expected i32 at line 1 column 11", "OK",
       "invalid value: integer `-2147483649`, expected u64 at line 1 column 11"},
      {"9223372036854775808", "invalid value: integer `9223372036854775808`, expected u32 at line 1 column 19",
       "invalid value: integer `9223372036854775808`, expected i32 at line 1 column 19",
       "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 19", "OK"},
      {"-9223372036854775808", "invalid value: integer `-9223372036854775808`, expected u32 at line 1 column 20",
       "invalid value: integer `-9223372036854775808`, expected i32 at line 1 column 20", "OK",
       "invalid value: integer `-9223372036854775808`, expected u64 at line 1 column 20"},
      // Beyond 64 bits the reader takes a number as floating point.
      {"-9223372036854775809",
       "invalid type: floating point `-9223372036854776000.0`, expected u32 at line 1 column 20",
       "invalid type: floating point `-9223372036854776000.0`, expected i32 at line 1 column 20",
       "invalid type: floating point `-9223372036854776000.0`, expected i64 at line 1 column 20",
       "invalid type: floating point `-9223372036854776000.0`, expected u64 at line 1 column 20"},
      {"18446744073709551616",
       "invalid type: floating point `18446744073709552000.0`, expected u32 at line 1 column 20",
       "invalid type: floating point `18446744073709552000.0`, expected i32 at line 1 column 20",
       "invalid type: floating point `18446744073709552000.0`, expected i64 at line 1 column 20",
       "invalid type: floating point `18446744073709552000.0`, expected u64 at line 1 column 20"},
      {"1.0", "invalid type: floating point `1.0`, expected u32 at line 1 column 3",
       "invalid type: floating point `1.0`, expected i32 at line 1 column 3",
       "invalid type: floating point `1.0`, expected i64 at line 1 column 3",
       "invalid type: floating point `1.0`, expected u64 at line 1 column 3"},
      {"1e2", "invalid type: floating point `100.0`, expected u32 at line 1 column 3",
       "invalid type: floating point `100.0`, expected i32 at line 1 column 3",
       "invalid type: floating point `100.0`, expected i64 at line 1 column 3",
       "invalid type: floating point `100.0`, expected u64 at line 1 column 3"},
      {"1.5e-7", "invalid type: floating point `0.00000015`, expected u32 at line 1 column 6",
       "invalid type: floating point `0.00000015`, expected i32 at line 1 column 6",
       "invalid type: floating point `0.00000015`, expected i64 at line 1 column 6",
       "invalid type: floating point `0.00000015`, expected u64 at line 1 column 6"},
      {"true", "invalid type: boolean `true`, expected u32 at line 1 column 4",
       "invalid type: boolean `true`, expected i32 at line 1 column 4",
       "invalid type: boolean `true`, expected i64 at line 1 column 4",
       "invalid type: boolean `true`, expected u64 at line 1 column 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(outcome<std::uint32_t>(c.input), c.u32);
    EXPECT_EQ(outcome<std::int32_t>(c.input), c.i32);
    EXPECT_EQ(outcome<std::int64_t>(c.input), c.i64);
    EXPECT_EQ(outcome<std::uint64_t>(c.input), c.u64);
  }
  // The table checks only that reading succeeds; these check the values at the far ends. The two
  // unsigned numbers have 20 digits, more than any i64, and must still not turn into floating
  // point.
  EXPECT_EQ(*json::from_str<std::uint64_t>("18446744073709551615"), UINT64_MAX);
  EXPECT_EQ(*json::from_str<std::uint64_t>("10000000000000000000"), 10000000000000000000ULL);
  EXPECT_EQ(*json::from_str<std::int64_t>("-9223372036854775808"), INT64_MIN);
}

TEST(Reader, StringMaps) {
  using Map = std::map<std::string, std::uint32_t>;
  auto m = json::from_str<Map>(R"({"b":1,"a":2,"b":3})");
  ASSERT_TRUE(m.has_value());
  // A repeated key is no error in a map, unlike in a record: the later value wins, so "b" is 3.
  // The output is sorted because std::map keeps its keys in order.
  EXPECT_EQ(json::to_string(*m), R"({"a":2,"b":3})");
  EXPECT_EQ(outcome<Map>("[]"), "invalid type: sequence, expected a map at line 1 column 0");
  EXPECT_EQ(outcome<Map>(R"({"a":-1})"), "invalid value: integer `-1`, expected u32 at line 1 column 7");
  // Going through a parsed value must keep the same rule, that the last one wins.
  EXPECT_EQ(json::from_value<Map>(*json::parse_value(R"({"x":1,"x":2})"))->at("x"), 2u);
}

TEST(Reader, FloatRules) {
  EXPECT_EQ(*json::from_str<double>("1"), 1.0);
  EXPECT_EQ(*json::from_str<double>("-9223372036854775809"), -9223372036854775808.0);
  EXPECT_EQ(*json::from_str<double>("0.1"), 0.1);
  // A number too small for a double becomes zero without an error, while one too large, such as
  // 1e309 below, is refused.
  EXPECT_EQ(*json::from_str<double>("1e-400"), 0.0);
  // Compared by sign bit, because -0.0 == 0.0 would hold even if the sign had been lost.
  EXPECT_TRUE(std::signbit(*json::from_str<double>("-0")));
  EXPECT_EQ(*json::from_str<double>("2.2250738585072011e-308"), 2.2250738585072011e-308);
  EXPECT_EQ(*json::from_str<float>("0.1"), 0.1f);
  // 16777217 is 2^24 + 1, halfway between two floats; the tie goes to the even one, 16777216.
  EXPECT_EQ(*json::from_str<float>("16777217"), 16777216.0f);
  EXPECT_EQ(outcome<double>("1e309"), "number out of range at line 1 column 5");
  EXPECT_EQ(outcome<double>("\"1\""), "invalid type: string \"1\", expected f64 at line 1 column 3");
  EXPECT_EQ(outcome<float>("null"), "invalid type: null, expected f32 at line 1 column 4");
  // A required single-precision value must stay finite: an infinity would
  // be written back as null and could not be read again.
  EXPECT_EQ(outcome<float>("1e39"),
            "invalid value: floating point `1000000000000000000000000000000000000000.0`, expected a finite f32 "
            "at line 1 column 4");
  EXPECT_EQ(outcome<float>("3.4028235e38"), "OK");
  // An optional float takes the same number and keeps the infinity. The first star opens the
  // result and the second the optional.
  auto opt = json::from_str<std::optional<float>>("1e39");
  ASSERT_TRUE(opt.has_value());
  EXPECT_TRUE(std::isinf(**opt));
}

// Numbers are converted as they are read: small exact values directly, long
// or far ones from their text. Either way the value must be the nearest
// double, bit for bit what the general conversion gives.
TEST(Reader, NumbersAreTheNearestDouble) {
  // The standard conversion supplies the expected value. Bits are compared rather than numbers so
  // that 0 and -0 count as different. The ASSERT leaves only this lambda, so the remaining
  // literals are still tried after a failure.
  const auto expect_nearest = [](const std::string& literal) {
    double expected = 0;
    std::from_chars(literal.data(), literal.data() + literal.size(), expected);
    auto read = json::from_str<double>(literal);
    ASSERT_TRUE(read.has_value()) << literal << ": " << read.error().display();
    EXPECT_EQ(std::bit_cast<std::uint64_t>(*read), std::bit_cast<std::uint64_t>(expected)) << literal;
  };
  // Chosen around the limits of exactness: 9007199254740993 is 2^53 + 1, which no double holds,
  // and 1e22 is the largest power of ten that a double holds exactly, with 1e23 just past it. The
  // zeros with huge exponents must stay zero and not be called out of range.
  const char* literals[] = {
      "0", "-0", "0.0", "-0.0", "0e999", "-0.000e-999", "1", "0.1", "0.3", "-7.25E-2", "1E5", "1e+05",
      "123.456", "2.5e-3", "9007199254740992", "9007199254740993", "9007199254740993.0", "900719925474099.3e1",
      "9007199254740992e22", "9007199254740993e-22", "1e22", "1e23", "1e-22", "1e-23", "4.35e22", "8.5e-23",
      "1234567890123456789e-3", "12345678901234567890.0", "18446744073709551615.5", "0.000000000000000000001",
      "1.7976931348623157e308", "2.2250738585072014e-308", "4.9e-324", "2.4703282292062328e-324",
      "0.1000000000000000055511151231257827021181583404541015625", "-9223372036854775809"};
  for (const char* literal : literals) expect_nearest(literal);
  // Random literals of every shape the grammar allows, near the limits of
  // the direct way (digit counts, powers of ten up to 22 and beyond).
  std::mt19937_64 random(20240101);
  const auto digits = [&](int count, bool leading_zero_allowed) {
    std::string s;
    for (int i = 0; i < count; ++i) {
      char d = static_cast<char>('0' + random() % 10);
      // JSON allows no leading zero in a whole part of several digits, so a zero drawn first
      // becomes 1. Digits after the point may begin with zero.
      if (i == 0 && !leading_zero_allowed && d == '0') d = '1';
      s += d;
    }
    return s;
  };
  // The generator's seed is fixed and the draws use plain remainders, so a failing literal comes
  // up again on the next run.
  for (int i = 0; i < 20000; ++i) {
    std::string literal = random() % 2 ? "-" : "";
    const int whole = 1 + static_cast<int>(random() % 20);
    literal += random() % 8 == 0 ? "0" : digits(whole, false);
    if (random() % 2) literal += "." + digits(1 + static_cast<int>(random() % 20), true);
    if (random() % 2) {
      literal += random() % 2 ? "e" : "E";
      // Powers run from -30 to 29, on both sides of 22 in either direction. With at most 20 digits
      // before the point, no literal can leave the range of a double.
      const int power = static_cast<int>(random() % 60) - 30;
      // A plus sign is optional before a power that is not negative; to_string supplies the minus
      // itself.
      literal += (power >= 0 && random() % 2 ? "+" : "") + std::to_string(power);
    }
    expect_nearest(literal);
  }
}

TEST(Reader, ErrorForms) {
  auto r = json::from_str<R>("{\"a\":\"x\"}");
  ASSERT_FALSE(r.has_value());
  // The message holds no position; line and column are separate fields, and display() adds them to
  // the text.
  EXPECT_EQ(r.error().message, "invalid type: string \"x\", expected u32");
  EXPECT_EQ(r.error().line, 1u);
  EXPECT_EQ(r.error().column, 8u);
  EXPECT_EQ(r.error().debug(), "Error(\"invalid type: string \\\"x\\\", expected u32\", line: 1, column: 8)");
  EXPECT_EQ((json::Error{"a\\b\n\x01\t\r", false, 0, 0}.debug()),
            "Error(\"a\\\\b\\n\\u{1}\\t\\r\", line: 0, column: 0)");

  // Into a compile error with the display text, through TRY.
  auto compile = [](std::string_view text) -> Result<std::uint32_t> {
    // On failure TRY leaves the lambda here with the error converted, so the position becomes part
    // of the message, as the last check shows.
    R value = TRY(json::from_str<R>(text));
    return value.a;
  };
  EXPECT_EQ(*compile("{\"a\":7}"), 7u);
  // A record may also be read from a list, so [] is refused for its length and not for its type.
  EXPECT_EQ(compile("[]").error().message, "invalid length 0, expected struct R with 1 element at line 1 column 2");
}

}  // namespace
}  // namespace json_reader_test
}  // namespace tamric::json_demo
