// The writer: string escaping and the number forms, and round trips through
// both readers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <utility>

#include "demo_types.h"

namespace tamric::json_demo {
namespace json_writer_test {
namespace {

TEST(Writer, StringEscapes) {
  std::string all;
  for (int c = 0; c < 0x20; ++c) all += static_cast<char>(c);
  EXPECT_EQ(json::to_string(all),
            R"("\u0000\u0001\u0002\u0003\u0004\u0005\u0006\u0007\b\t\n\u000b\f\r\u000e\u000f)"
            R"(\u0010\u0011\u0012\u0013\u0014\u0015\u0016\u0017\u0018\u0019\u001a\u001b\u001c\u001d\u001e\u001f")");
  EXPECT_EQ(json::to_string(std::string("q\"b\\s/ \x7f\xc3\xa9\xe2\x80\xa8\xf0\x9f\x98\x80")),
            "\"q\\\"b\\\\s/ \x7f\xc3\xa9\xe2\x80\xa8\xf0\x9f\x98\x80\"");
  EXPECT_EQ(json::to_string(std::string()), "\"\"");
}

// Long strings are scanned eight bytes at a time: a byte that needs care must
// be found at every offset within a word, next to bytes that need none
// (including those one away from a special byte and those at or above 0x80).
TEST(Writer, SpecialBytesAtEveryOffsetOfLongStrings) {
  struct Case {
    std::string special;
    std::string written;
  };
  const Case cases[] = {{"\"", "\\\""}, {"\\", "\\\\"}, {"\x01", "\\u0001"}, {"\x1f", "\\u001f"},
                        {"\n", "\\n"},   {std::string(1, '\0'), "\\u0000"}};
  const std::string neighbours[] = {"a", "#", "!", "]", "[", " ", "\x7f", "\xc3\xa9"};
  for (const std::string& plain : neighbours) {
    for (const Case& c : cases) {
      for (std::size_t at = 0; at < 20; ++at) {
        std::string text, written = "\"";
        for (std::size_t i = 0; i < 20; ++i) {
          text += i == at ? c.special : plain;
          written += i == at ? c.written : plain;
        }
        written += '"';
        SCOPED_TRACE(testing::Message() << "offset " << at << " neighbour " << plain);
        EXPECT_EQ(json::to_string(text), written);
        auto back = json::from_str<std::string>(written);
        ASSERT_TRUE(back.has_value()) << back.error().display();
        EXPECT_EQ(*back, text);
      }
    }
  }
}

// Short texts are checked for bytes to escape in a few overlapping words,
// longer ones in blocks: a byte that needs care must be found at every
// offset of texts of every length, among bytes that need none (some next to
// the special ones in value, some at or above 0x80), whether the text is
// written as a value, as a map's key or as a record's string member.
TEST(Writer, SpecialBytesInTextsOfEveryLength) {
  const std::pair<char, std::string> specials[] = {{'"', "\\\""}, {'\\', "\\\\"}, {'\x1f', "\\u001f"}, {'\n', "\\n"}};
  const std::string plain = "a #]\x7f\xc3\xa9!";
  for (std::size_t n = 0; n <= 40; ++n) {
    // at == n: no byte to escape.
    for (std::size_t at = 0; at <= n; ++at) {
      for (const auto& [special, escape] : specials) {
        std::string text, written = "\"";
        for (std::size_t i = 0; i < n; ++i) {
          text += i == at ? special : plain[i % plain.size()];
          written += i == at ? escape : std::string(1, plain[i % plain.size()]);
        }
        written += '"';
        SCOPED_TRACE(testing::Message() << "length " << n << " offset " << at);
        EXPECT_EQ(json::to_string(text), written);
        EXPECT_EQ(json::to_string(std::map<std::string, std::uint32_t>{{text, 1}}), "{" + written + ":1}");
        EXPECT_EQ(json::to_string(TableMapping{text, "b"}), R"({"tableName":)" + written + R"(,"nodeId":"b"})");
        EXPECT_EQ(json::to_string(json::Value(json::Object{{text, json::Value(text)}})), "{" + written + ":" + written + "}");
        if (at == n) break;
      }
    }
  }
}

TEST(Writer, Integers) {
  EXPECT_EQ(json::to_string(std::vector<std::int64_t>{0, -1, INT64_MIN, INT64_MAX}),
            "[0,-1,-9223372036854775808,9223372036854775807]");
  EXPECT_EQ(json::to_string(std::uint64_t{18446744073709551615u}), "18446744073709551615");
  EXPECT_EQ(json::to_string(std::optional<std::uint32_t>()), "null");
}

TEST(Writer, DoubleForms) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::pair<double, const char*> cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.0, "1.0"},
      {5.0, "5.0"},
      {12.34, "12.34"},
      {-2.5, "-2.5"},
      {0.1, "0.1"},
      {0.25, "0.25"},
      {0.00001, "0.00001"},
      {0.000015, "0.000015"},
      {0.000001, "1e-6"},
      {1.5e-7, "1.5e-7"},
      {1e15, "1000000000000000.0"},
      {123456789012345.6, "123456789012345.6"},
      {1e16, "1e16"},
      {1.2345678901234567e16, "1.2345678901234568e16"},
      {1.7976931348623157e308, "1.7976931348623157e308"},
      {5e-324, "5e-324"},
      {-1e100, "-1e100"},
      {inf, "null"},
      {-inf, "null"},
      {std::nan(""), "null"},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(json::to_string(value), text) << value;
    if (std::isfinite(value)) {
      auto back = json::from_str<double>(text);
      ASSERT_TRUE(back.has_value()) << text;
      EXPECT_EQ(*back, value);
      EXPECT_EQ(std::signbit(*back), std::signbit(value));
    }
  }
}

TEST(Writer, FloatForms) {
  const std::pair<float, const char*> cases[] = {
      {0.0f, "0.0"},
      {-0.0f, "-0.0"},
      {1.0f, "1.0"},
      {0.1f, "0.1"},
      {0.3f, "0.3"},
      {16777216.0f, "16777216.0"},
      {1e12f, "1000000000000.0"},
      {9999999e6f, "9999999000000.0"},
      {1e13f, "1e13"},
      {0.000001f, "0.000001"},
      {0.0000015f, "0.0000015"},
      {1e-7f, "1e-7"},
      {1.5e-7f, "1.5e-7"},
      {3.4028235e38f, "3.4028235e38"},
      {1e-45f, "1e-45"},
      {std::numeric_limits<float>::infinity(), "null"},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(json::to_string(value), text) << value;
    if (std::isfinite(value)) {
      EXPECT_EQ(*json::from_str<float>(text), value) << text;
    }
  }
  // An optional single-precision value beyond the range reads as infinite
  // and is written as null.
  auto opt = json::from_str<std::optional<float>>("1e39");
  EXPECT_EQ(json::to_string(*opt), "null");
}

TEST(Writer, RoundTrips) {
  const char* docs[] = {
      R"({"name":"\u0000\"é😀","limit":-9223372036854775808,"dropInvalidRows":false,"dependencies":[],)"
      R"("color":"RED","epsilon":3.4028235e38,"scale":1e-45,"extra":[{},[],"",0,-0.0,1e300]})",
      R"({"name":"","limit":null,"comment":"","dropInvalidRows":true,)"
      R"("dependencies":[{"tableName":"a\nb","nodeId":"\u001f"}],"color":"BLUE","epsilon":0.0,"scale":null,"extra":null})",
  };
  for (const char* doc : docs) {
    SCOPED_TRACE(doc);
    auto s = json::from_str<Settings>(doc);
    ASSERT_TRUE(s.has_value()) << s.error().display();
    std::string written = json::to_string(*s);
    EXPECT_EQ(written, doc);
    auto v = json::parse_value(written);
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(json::to_string(*v), written);
    EXPECT_EQ(*json::from_value<Settings>(*v), *s);
  }
  Kind kinds[] = {{R{7}}, {TableMapping{"t", "n"}}, {NoPayload{}}, {Nothing{}}};
  for (const auto& k : kinds) {
    auto back = json::from_str<Kind>(json::to_string(k));
    ASSERT_TRUE(back.has_value()) << json::to_string(k);
    EXPECT_EQ(*back, k);
    EXPECT_EQ(*json::from_value<Kind>(json::to_value(k)), k);
  }
}

}  // namespace
}  // namespace json_writer_test
}  // namespace tamric::json_demo
