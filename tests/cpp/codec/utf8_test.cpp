// The boundaries of well-formed UTF-8, seen through every reader that applies
// them: the protobuf string check and the JSON string reader must agree.
#include <gtest/gtest.h>

#include <string>

#include "codec/utf8.h"
#include "json/json.h"
#include "proto/wire.h"

namespace tamric {
namespace codec_utf8_test {
namespace {

// Cases sit on both sides of a limit. For example e0 a0 80 is U+0800, the smallest code point that
// needs three bytes, while e0 9f bf would spell U+07FF in three bytes where two are enough, so it
// is refused as overlong.
TEST(Utf8, SequenceBoundaries) {
  struct Case {
    const char* bytes;
    bool well_formed;
  };
  const Case cases[] = {
      {"\xc2\x80", true},          {"\xc1\xbf", false},          {"\xdf\xbf", true},
      {"\xe0\xa0\x80", true},      {"\xe0\x9f\xbf", false},      {"\xed\x9f\xbf", true},
      {"\xed\xa0\x80", false},     {"\xef\xbf\xbf", true},       {"\xf0\x90\x80\x80", true},
      {"\xf0\x8f\xbf\xbf", false}, {"\xf4\x8f\xbf\xbf", true},   {"\xf4\x90\x80\x80", false},
      {"\xf5\x80\x80\x80", false}, {"\xe2\x82", false},          {"\x80", false},
      {"\xe2\x82\x41", false},     {"\xf0\x9f\x98\x80", true},
  };
  for (const Case& c : cases) {
    const std::string bytes = c.bytes;
    EXPECT_EQ(proto::is_utf8(bytes), c.well_formed) << testing::PrintToString(bytes);
    // Quotes turn the bytes into a JSON string literal. For the cut-off e2 82 the next byte is
    // then the closing quote, which must not be taken for the missing continuation byte.
    EXPECT_EQ(json::from_str<std::string>("\"" + bytes + "\"").has_value(), c.well_formed)
        << testing::PrintToString(bytes);
  }
}

TEST(Utf8, AppendWritesTheShortestForm) {
  struct Case {
    char32_t cp;
    const char* bytes;
  };
  // Neighbouring rows straddle a change of length: 0x7F still fits one byte and 0x80 takes two,
  // 0x7FF takes two and 0x800 three.
  const Case cases[] = {{0x41, "A"},
                        {0x7F, "\x7f"},
                        {0x80, "\xc2\x80"},
                        {0x7FF, "\xdf\xbf"},
                        {0x800, "\xe0\xa0\x80"},
                        {0xFFFD, "\xef\xbf\xbd"},
                        {0x10000, "\xf0\x90\x80\x80"},
                        {0x10FFFF, "\xf4\x8f\xbf\xbf"}};
  for (const Case& c : cases) {
    std::string out;
    codec::utf8::append(out, c.cp);
    EXPECT_EQ(out, c.bytes) << static_cast<unsigned>(c.cp);
    EXPECT_TRUE(proto::is_utf8(out));
  }
}

}  // namespace
}  // namespace codec_utf8_test
}  // namespace tamric
