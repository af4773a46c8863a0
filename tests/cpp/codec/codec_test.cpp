/*
 * Checks the hex, base64 and SHA-256 helpers against fixed inputs, including the exact wording of
 * decode errors. Two parameterised suites share one row type and differ in the decoder they call;
 * the ok flag picks whether the result is compared as bytes or as error text. Plain tests cover
 * encoding, round trips, fixed-length hex and hashing. The known digests are compared through
 * hex_encode, so a fault there fails the hash test too.
 */
#include <gtest/gtest.h>

#include <string>

#include "codec/base64.h"
#include "codec/hex.h"
#include "codec/sha256.h"

namespace tamric::codec {
namespace codec_codec_test {
namespace {

struct DecodeCase {
  std::string input;
  std::string expected;  // decoded bytes, or the error text when failing
  bool ok;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// DecodeCase. The input is written unescaped, control bytes included.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << '"' << c.input << '"'; }

class HexDecode : public testing::TestWithParam<DecodeCase> {};

TEST_P(HexDecode, Decodes) {
  const auto& c = GetParam();
  auto r = hex_decode(c.input);
  if (c.ok) {
    // A fatal assertion, because the next line dereferences the result and must not run when it
    // holds an error.
    ASSERT_TRUE(r.has_value()) << r.error().message;
    EXPECT_EQ(*r, c.expected);
  } else {
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message, c.expected);
  }
}

// Positions count from zero. Inputs with a NUL pass an explicit length, or the string would end
// there; "\0" "0" is split so that the second zero is not read as part of the octal escape. Byte
// 0xe9 is reported as the character U+00E9, hence the two UTF-8 bytes in the expected text.
INSTANTIATE_TEST_SUITE_P(
    Cases, HexDecode,
    testing::Values(
        DecodeCase{"", "", true},
        DecodeCase{"0011", std::string("\x00\x11", 2), true},
        DecodeCase{"aBcDeF", "\xab\xcd\xef", true},
        DecodeCase{"abc", "Odd number of digits", false},
        DecodeCase{"zz1", "Odd number of digits", false},  // length before characters
        DecodeCase{"0g", "Invalid character 'g' at position 1", false},
        DecodeCase{"g0", "Invalid character 'g' at position 0", false},
        DecodeCase{"00'0", "Invalid character '\\'' at position 2", false},
        DecodeCase{"\\0", "Invalid character '\\\\' at position 0", false},
        DecodeCase{"0\t", "Invalid character '\\t' at position 1", false},
        DecodeCase{"\n0", "Invalid character '\\n' at position 0", false},
        DecodeCase{"0\r", "Invalid character '\\r' at position 1", false},
        DecodeCase{std::string("\0" "0", 2), "Invalid character '\\0' at position 0", false},
        DecodeCase{"0\xe9", "Invalid character '\xc3\xa9' at position 1", false},
        DecodeCase{"00 0", "Invalid character ' ' at position 2", false},
        DecodeCase{"0\x01", "Invalid character '\\u{1}' at position 1", false},
        DecodeCase{"0\x7f", "Invalid character '\\u{7f}' at position 1", false}));

TEST(Hex, EncodesLowerCase) {
  EXPECT_EQ(hex_encode(""), "");
  EXPECT_EQ(hex_encode(std::string("\x00\xff\x10\xAB", 4)), "00ff10ab");
}

TEST(Hex, RoundTripsEveryByte) {
  std::string all;
  // The counter is an int because an unsigned char would wrap at 255 and never end the loop.
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  auto r = hex_decode(hex_encode(all));
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(*r, all);
}

TEST(Hex, FixedLength) {
  auto pin = hex_decode_fixed<32>(std::string(64, 'a'));
  ASSERT_TRUE(pin.has_value());
  EXPECT_EQ((*pin)[31], 0xaa);
  auto short_pin = hex_decode_fixed<32>(std::string(62, 'a'));
  ASSERT_FALSE(short_pin.has_value());
  EXPECT_EQ(short_pin.error().message, "Invalid string length");
  // 63 digits are both odd and the wrong length; the parity error must win.
  auto odd = hex_decode_fixed<32>(std::string(63, 'a'));
  ASSERT_FALSE(odd.has_value());
  EXPECT_EQ(odd.error().message, "Odd number of digits");
}

class Base64Decode : public testing::TestWithParam<DecodeCase> {};

TEST_P(Base64Decode, Decodes) {
  const auto& c = GetParam();
  auto r = base64_decode(c.input);
  if (c.ok) {
    ASSERT_TRUE(r.has_value()) << r.error().message;
    EXPECT_EQ(*r, c.expected);
  } else {
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message, c.expected);
  }
}

// Padding may be complete or absent, but not partial. Unused low bits of the last symbol must be
// zero: R is 17, or 010001, and after "Q" only its top two bits are data, so the leftover 0001 is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, Base64Decode,
    testing::Values(
        DecodeCase{"", "", true},
        DecodeCase{"QQ==", "A", true},
        DecodeCase{"QQ", "A", true},
        DecodeCase{"QUI=", "AB", true},
        DecodeCase{"QUI", "AB", true},
        DecodeCase{"QUJD", "ABC", true},
        DecodeCase{"+/+/", "\xfb\xff\xbf", true},
        DecodeCase{"QU!D", "Invalid byte 33, offset 2.", false},
        DecodeCase{"QUJD-A==", "Invalid byte 45, offset 4.", false},
        DecodeCase{"Q=JD", "Invalid byte 61, offset 1.", false},
        DecodeCase{"QQ=", "Invalid byte 61, offset 2.", false},
        DecodeCase{"QQ===", "Invalid byte 61, offset 2.", false},
        DecodeCase{"QUJD=", "Invalid byte 61, offset 4.", false},
        DecodeCase{"Q", "Encoded text cannot have a 6-bit remainder.", false},
        DecodeCase{"QUJDQ", "Encoded text cannot have a 6-bit remainder.", false},
        DecodeCase{"QR==", "Invalid last symbol 82, offset 1.", false},
        DecodeCase{"QR", "Invalid last symbol 82, offset 1.", false},
        DecodeCase{"QUJ=", "Invalid last symbol 74, offset 2.", false}));

TEST(Base64, EncodesWithPadding) {
  EXPECT_EQ(base64_encode(""), "");
  EXPECT_EQ(base64_encode("A"), "QQ==");
  EXPECT_EQ(base64_encode("AB"), "QUI=");
  EXPECT_EQ(base64_encode("ABC"), "QUJD");
}

TEST(Base64, RoundTripsAllLengths) {
  std::string data;
  // Data grows after each check, so lengths 0 to 69 are tried, covering every remainder modulo 3.
  for (int n = 0; n < 70; ++n) {
    auto r = base64_decode(base64_encode(data));
    ASSERT_TRUE(r.has_value()) << n;
    EXPECT_EQ(*r, data);
    // The cast keeps the low byte: n = 7 gives 270, stored as 14.
    data += static_cast<char>(n * 37 + 11);
  }
}

TEST(Sha256, KnownDigests) {
  EXPECT_EQ(hex_encode(std::string_view(reinterpret_cast<const char*>(sha256(std::string("\x00\x11", 2)).data()), 32)),
            "2ed348343ad2d93bbbfc7316cde45c693a36a3d4fde8b39b1449067b1603b90d");
  EXPECT_EQ(hex_encode(std::string_view(reinterpret_cast<const char*>(sha256("").data()), 32)),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  // Input split across updates must hash the same as one call.
  Sha256 h;
  h.update("ab");
  h.update("c");
  EXPECT_EQ(h.finish(), sha256("abc"));
}

}  // namespace
}  // namespace codec_codec_test
}  // namespace tamric::codec
