#include "proto/text_escape.h"

#include <gtest/gtest.h>

#include <string>

namespace tamric::proto {
namespace proto_text_escape_test {
namespace {

// Both texts are std::string so that a row can hold a NUL byte; the input that starts with \0
// needs the s suffix to keep all six characters.
struct Case {
  const char* what;
  std::string input;
  std::string expected;
};

TEST(EscapeText, Rules) {
  using namespace std::string_literals;
  const Case cases[] = {
      {"empty", "", R"("")"},
      {"plain ASCII", "Hello, world ~!", R"("Hello, world ~!")"},
      {"two-character escapes", "\0\t\n\r\\\""s, R"("\0\t\n\r\\\"")"},
      {"quote, backslash, single quote", "\"\\'", R"("\"\\'")"},
      {"blank stays", " a b ", R"(" a b ")"},
      {"letter + combining acute", "e\xcc\x81", R"("e\u{301}")"},
      {"DEL", "\x7f", R"("\u{7f}")"},
      {"no-break space", "\xc2\xa0", R"("\u{a0}")"},
      {"soft hyphen", "\xc2\xad", R"("\u{ad}")"},
      {"zero-width space", "\xe2\x80\x8b", R"("\u{200b}")"},
      {"private use", "\xee\x80\x80", R"("\u{e000}")"},
      {"U+0001", "\x01", R"("\u{1}")"},
      {"U+001F", "\x1f", R"("\u{1f}")"},
      {"C1 control", "\xc2\x85", R"("\u{85}")"},
      {"line separator", "\xe2\x80\xa8", R"("\u{2028}")"},
      {"paragraph separator", "\xe2\x80\xa9", R"("\u{2029}")"},
      {"ideographic space", "\xe3\x80\x80", R"("\u{3000}")"},
      {"BOM (Cf)", "\xef\xbb\xbf", R"("\u{feff}")"},
      {"zero-width non-joiner (Grapheme_Extend)", "\xe2\x80\x8c", R"("\u{200c}")"},
      {"zero-width joiner (Cf)", "\xe2\x80\x8d", R"("\u{200d}")"},
      {"variation selector 16", "\xef\xb8\x8f", R"("\u{fe0f}")"},
      {"unassigned U+0378", "\xcd\xb8", R"("\u{378}")"},
      {"noncharacter U+FFFF", "\xef\xbf\xbf", R"("\u{ffff}")"},
      {"plane 16 private use", "\xf4\x8f\xbf\xbf", R"("\u{10ffff}")"},
      {"tag character (Cf and Grapheme_Extend)", "\xf3\xa0\x80\xa0", R"("\u{e0020}")"},
      {"emoji", "\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},
      {"other scripts", "\xc3\xa9\xce\xb1\xd0\xb6\xe4\xb8\xad\xd8\xb9", "\"\xc3\xa9\xce\xb1\xd0\xb6\xe4\xb8\xad\xd8\xb9\""},
      {"spacing mark (Mc, not Grapheme_Extend)", "\xe0\xa4\x83", "\"\xe0\xa4\x83\""},
      {"assigned in Unicode 16 only (Garay letter)", "\xf0\x90\xb5\x90", "\"\xf0\x90\xb5\x90\""},
      {"replacement character", "\xef\xbf\xbd", "\"\xef\xbf\xbd\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(escaped_text(c.input), c.expected) << c.what;
  }
}

// Ill-formed UTF-8 never reaches here from a decoded protobuf string, but must
// not crash or leak raw bytes: each maximal ill-formed subpart becomes U+FFFD.
TEST(EscapeText, IllFormedUtf8BecomesReplacementCharacters) {
  const std::string fffd = "\xef\xbf\xbd";
  // The number of replacements depends on where a sequence breaks. e2 82 is a valid beginning, so
  // it gives one; c0 can start nothing, and ed a0 and f4 90 are forbidden pairs, so there each
  // byte counts alone: 2, 3 and 4.
  const Case cases[] = {
      {"lone continuation", "a\x80z", "\"a" + fffd + "z\""},
      {"truncated at the end", "a\xe2\x82", "\"a" + fffd + "\""},
      {"truncated before ASCII", "\xe2\x82" "A", "\"" + fffd + "A\""},
      {"overlong", "\xc0\xaf", "\"" + fffd + fffd + "\""},
      {"encoded surrogate", "\xed\xa0\x80", "\"" + fffd + fffd + fffd + "\""},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\"" + fffd + fffd + fffd + fffd + "\""},
      {"invalid lead byte", "\xff\n", "\"" + fffd + "\\n\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(escaped_text(c.input), c.expected) << c.what;
  }
}

TEST(EscapeText, AppendsToTheSink) {
  std::string out = "x=";
  escape_text("y", out);
  EXPECT_EQ(out, "x=\"y\"");
}

TEST(UnicodeTables, SortedDisjointAndWithinRange) {
  for (auto ranges : {unicode::not_printable_ranges(), unicode::grapheme_extend_ranges()}) {
    ASSERT_FALSE(ranges.empty());
    for (std::size_t i = 0; i < ranges.size(); ++i) {
      EXPECT_LE(ranges[i].first, ranges[i].last);
      EXPECT_LE(ranges[i].last, 0x10FFFFu);
      if (i > 0) {
        // Strictly beyond last + 1 means that touching ranges must be merged: after 10-20 a range
        // may start at 22 but not at 21.
        EXPECT_GT(ranges[i].first, ranges[i - 1].last + 1);
      }
    }
  }
  EXPECT_TRUE(unicode::is_printable(U' '));
  // 0x110000 is one past the last code point and 0xD800 is a surrogate, so neither stands for a
  // character.
  EXPECT_FALSE(unicode::is_printable(0x110000));
  EXPECT_FALSE(unicode::is_printable(0xD800));
}

}  // namespace
}  // namespace proto_text_escape_test
}  // namespace tamric::proto
