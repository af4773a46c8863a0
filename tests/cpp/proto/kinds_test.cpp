// The generic codec over kinds that the data room messages do not use
// (signed and fixed-width numbers, floats, optional scalars, maps, scalar
// oneof cases) and its limits (recursion, groups), on messages of its own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "proto/compute_node.h"
#include "proto/data_room.h"
#include "proto_test_util.h"

namespace tamric::proto {

// Declares small messages, gives them schemas, and runs the generic codec over them in both
// directions. The schema specializations have to precede the first use of the codec on their type,
// and KindsEmpty and KindsPair come before KindsSample, which contains them. Most byte checks go
// through sample_hex, which encodes, decodes again and compares. The limit tests build deep input
// with nest_bytes and grouped_room, and the last test walks the field table of a real message
// instead of its bytes.
enum class KindsShade : std::int32_t { Plain = 0, Dark = 1 };

// Serves two cases of the same oneof, so the C++ type alone cannot tell which one is set.
struct KindsEmpty {};

struct KindsPair {
  std::string first;
  std::string second;
};

// The member defaults matter: a plain scalar equal to its default is left out of the bytes, so a
// sample with one member set encodes to that one field.
struct KindsSample {
  std::int32_t i32 = 0;
  std::int64_t i64 = 0;
  std::int32_t s32 = 0;
  std::int64_t s64 = 0;
  std::uint32_t f32 = 0;
  std::uint64_t f64 = 0;
  float fl = 0;
  double db = 0;
  KindsShade shade = KindsShade::Plain;
  // Optional scalars keep "absent" apart from zero or empty, which the plain members above cannot
  // do.
  std::optional<std::uint64_t> opt_u64;
  std::optional<std::string> opt_text;
  std::optional<float> opt_float;
  std::vector<std::uint32_t> numbers;
  std::map<std::string, std::string> labels;
  std::map<std::string, KindsPair> pairs;
  // The outer optional means no case is set. KindsEmpty occurs twice, so std::get by type would
  // not compile; access has to go by index.
  std::optional<std::variant<std::string, KindsEmpty, KindsEmpty>> choice;
};

// The type contains itself through a vector, which may hold an incomplete type, so nesting depth
// is bounded by the codec rather than by the type.
struct KindsNest {
  std::vector<KindsNest> child;
};

template <>
inline constexpr auto schema<KindsEmpty> = message_schema<KindsEmpty>("KindsEmpty");
template <>
inline constexpr auto schema<KindsPair> = message_schema<KindsPair>(
    "KindsPair", text(1, "first", &KindsPair::first), bytes(2, "second", &KindsPair::second));
// The numbers fix the keys on the wire. From 16 on a key takes two bytes: 16 * 8 + 2 = 130,
// written 82 01. The oneof cases are listed in the order of the variant's alternatives, so fields
// 16, 17 and 18 are indexes 0, 1 and 2; reordering one side alone would mix them up.
template <>
inline constexpr auto schema<KindsSample> = message_schema<KindsSample>(
    "KindsSample",
    int32(1, "i32", &KindsSample::i32),
    int64(2, "i64", &KindsSample::i64),
    sint32(3, "s32", &KindsSample::s32),
    sint64(4, "s64", &KindsSample::s64),
    fixed32(5, "f32", &KindsSample::f32),
    fixed64(6, "f64", &KindsSample::f64),
    float32(7, "fl", &KindsSample::fl),
    float64(8, "db", &KindsSample::db),
    enumeration(9, "shade", &KindsSample::shade),
    uint64(10, "opt_u64", &KindsSample::opt_u64),
    text(11, "opt_text", &KindsSample::opt_text),
    float32(12, "opt_float", &KindsSample::opt_float),
    uint32(13, "numbers", &KindsSample::numbers),
    map<kind::Text, kind::Text>(14, "labels", &KindsSample::labels),
    map<kind::Text, kind::Message<KindsPair>>(15, "pairs", &KindsSample::pairs),
    oneof("choice", &KindsSample::choice,
          scalar_case<kind::Text>(16, "note", "Note"),
          message_case(17, "first_empty", "FirstEmpty"),
          message_case(18, "second_empty", "SecondEmpty")));
template <>
inline constexpr auto schema<KindsNest> =
    message_schema<KindsNest>("KindsNest", message(1, "child", &KindsNest::child));

namespace proto_kinds_test {
namespace {

// Returns the hex on success and a description of the problem otherwise, so a failed round trip
// shows up in the caller's EXPECT_EQ as readable text.
template <typename Set>
std::string sample_hex(Set set) {
  KindsSample s;
  set(s);
  std::string hex = body_hex(s);
  auto back = decode<KindsSample>(unhex(hex));
  if (!back.has_value()) return "error: " + back.error().text();
  // NaN is unequal to itself, so a sample with NaN in fl is exempt from the comparison and is
  // checked by its bytes alone.
  if (!(*back == s) && !std::isnan(s.fl)) return "not equal after decoding: " + hex;
  return hex;
}

TEST(Kinds, NumbersAndTheirBytes) {
  // A negative int32 is widened to 64 bits first, hence ten varint bytes rather than five.
  EXPECT_EQ(sample_hex([](auto& s) { s.i32 = -1; }), "08 ff ff ff ff ff ff ff ff ff 01");
  EXPECT_EQ(sample_hex([](auto& s) { s.i32 = 150; }), "08 96 01");
  // Only bit 63 is set: nine bytes of 80 carry 63 zero bits, and the final 01 carries the last
  // one.
  EXPECT_EQ(sample_hex([](auto& s) { s.i64 = std::numeric_limits<std::int64_t>::min(); }),
            "10 80 80 80 80 80 80 80 80 80 01");
  // Zigzag maps -1 to 1, -3 to 5 and the smallest int32 to 2^32 - 1, so small negative numbers
  // stay short.
  EXPECT_EQ(sample_hex([](auto& s) { s.s32 = -1; }), "18 01");
  EXPECT_EQ(sample_hex([](auto& s) { s.s32 = std::numeric_limits<std::int32_t>::min(); }), "18 ff ff ff ff 0f");
  EXPECT_EQ(sample_hex([](auto& s) { s.s64 = -3; }), "20 05");
  // Fixed-width numbers are written with the low byte first.
  EXPECT_EQ(sample_hex([](auto& s) { s.f32 = 0x01020304; }), "2d 04 03 02 01");
  EXPECT_EQ(sample_hex([](auto& s) { s.f64 = 1; }), "31 01 00 00 00 00 00 00 00");
  EXPECT_EQ(sample_hex([](auto& s) { s.fl = 1.5f; }), "3d 00 00 c0 3f");
  // Negative zero compares equal to zero, so it counts as the default and is not written; the sign
  // is lost. NaN, next, is unequal to zero and is written.
  EXPECT_EQ(sample_hex([](auto& s) { s.fl = -0.0f; }), "");
  EXPECT_EQ(sample_hex([](auto& s) { s.fl = std::numeric_limits<float>::quiet_NaN(); }), "3d 00 00 c0 7f");
  EXPECT_EQ(sample_hex([](auto& s) { s.db = -2.0; }), "41 00 00 00 00 00 00 00 c0");
  EXPECT_EQ(sample_hex([](auto& s) { s.shade = KindsShade::Dark; }), "48 01");
  // A number without a name is kept, and negative ones are widened to ten bytes like int32.
  EXPECT_EQ(sample_hex([](auto& s) { s.shade = static_cast<KindsShade>(-2); }), "48 fe ff ff ff ff ff ff ff ff 01");
}

TEST(Kinds, OptionalScalarsAreWrittenWhenPresent) {
  EXPECT_EQ(sample_hex([](auto& s) { s.opt_u64 = 0; }), "50 00");
  EXPECT_EQ(sample_hex([](auto& s) { s.opt_text = ""; }), "5a 00");
  EXPECT_EQ(sample_hex([](auto& s) { s.opt_float = 0.0f; }), "65 00 00 00 00");
  KindsSample zero;
  zero.opt_u64 = 0;
  // Presence takes part in equality, though the contained value is the same as the default.
  EXPECT_NE(zero, KindsSample{});
}

TEST(Kinds, ListsAreNeverPackedButPackedRunsAreRead) {
  // Zero is left out as a plain field but kept as a list element, since dropping it would shift
  // the others.
  EXPECT_EQ(sample_hex([](auto& s) { s.numbers = {1, 0, 300}; }), "68 01 68 00 68 ac 02");
  // 6a is field 13 again, now length-delimited: three bytes holding 1 and 300. The single 68 05
  // after it appends to the same list.
  auto back = decode<KindsSample>(unhex("6a 03 01 ac 02 68 05"));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->numbers, (std::vector<std::uint32_t>{1, 300, 5}));
}

TEST(Kinds, MapsInKeyOrderWithDefaultsLeftOut) {
  // Keys and values equal to their default are left out of an entry, but the entry stays: {"", ""}
  // becomes 72 00, and "a" keeps just its key.
  EXPECT_EQ(sample_hex([](auto& s) { s.labels = {{"b", "2"}, {"a", ""}, {"", ""}}; }),
            "72 00 72 03 0a 01 61 72 06 0a 01 62 12 01 32");
  EXPECT_EQ(sample_hex([](auto& s) { s.pairs = {{"k", KindsPair{}}}; }), "7a 03 0a 01 6b");
  EXPECT_EQ(sample_hex([](auto& s) { s.pairs = {{"k", KindsPair{"x", ""}}}; }), "7a 08 0a 01 6b 12 03 0a 01 78");
  // A later entry with the same key wins; unknown entry fields are skipped.
  auto back = decode<KindsSample>(unhex("72 06 0a 01 61 12 01 31 72 08 0a 01 61 12 01 32 18 01"));
  ASSERT_TRUE(back.has_value()) << back.error().text();
  EXPECT_EQ(back->labels, (std::map<std::string, std::string>{{"a", "2"}}));
  // The path names the map field, not the entry's key or value.
  EXPECT_EQ(decode_error_text<KindsSample>("05 72 03 0a 01 ff"),
            "failed to decode Protobuf message: KindsSample.labels: invalid string value: data is not UTF-8 encoded");
}

TEST(Kinds, ScalarAndRepeatedTypeOneofCases) {
  // An empty string is written here, unlike in a plain field, because the key is what records the
  // chosen case.
  EXPECT_EQ(sample_hex([](auto& s) { s.choice.emplace(std::in_place_index<0>, ""); }), "82 01 00");
  EXPECT_EQ(sample_hex([](auto& s) { s.choice.emplace(std::in_place_index<1>); }), "8a 01 00");
  EXPECT_EQ(sample_hex([](auto& s) { s.choice.emplace(std::in_place_index<2>); }), "92 01 00");
  auto back = decode<KindsSample>(unhex("82 01 01 61 92 01 00"));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->choice->index(), 2u);
  // A repeated scalar case replaces its value: "b", not "ab".
  back = decode<KindsSample>(unhex("82 01 01 61 82 01 01 62"));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(std::get<0>(*back->choice), "b");
}

// Counts the top message as level 1, so 100 levels mean 99 nested children. The pointer stays
// valid because each vector receives a single element and is never grown again.
std::string nest_bytes(int levels) {
  KindsNest top;
  KindsNest* at = &top;
  for (int i = 1; i < levels; ++i) at = &at->child.emplace_back();
  return encode_length_delimited(top);
}

TEST(Limits, MessagesNestOneHundredLevels) {
  auto ok = decode_length_delimited<KindsNest>(nest_bytes(100));
  ASSERT_TRUE(ok.has_value()) << ok.error().text();
  auto deep = decode_length_delimited<KindsNest>(nest_bytes(101));
  ASSERT_FALSE(deep.has_value());
  EXPECT_EQ(deep.error().description, "recursion limit reached");
  // The 101st message lies inside 100 child fields, and each one adds its name to the path.
  EXPECT_EQ(deep.error().path.size(), 100u);
  std::string expected = "failed to decode Protobuf message: ";
  for (int i = 0; i < 100; ++i) expected += "KindsNest.child: ";
  EXPECT_EQ(deep.error().text(), expected + "recursion limit reached");
}

// Each level's length is written after its body; the lengths grow past one
// varint byte on the way out, and the body can follow other bytes.
TEST(Limits, NestingToTheLimitEncodesEachLengthOnce) {
  // Builds the expected bytes from the innermost message outwards: empty, then 0a 00, then 0a 02
  // 0a 00. The loop wraps kRecursionLimit - 1 times, matching nest_bytes.
  std::string expected;
  for (int level = 1; level < kRecursionLimit; ++level) {
    std::string length(varint_size(expected.size()), '\0');
    write_varint(length.data(), expected.size());
    expected = "\x0a" + length + expected;
  }
  // Guards the test itself: below 128 no length would need a second varint byte.
  ASSERT_GT(expected.size(), 128u);
  std::string length(varint_size(expected.size()), '\0');
  write_varint(length.data(), expected.size());
  const std::string bytes = nest_bytes(kRecursionLimit);
  EXPECT_EQ(spaced_hex(bytes), spaced_hex(length + expected));
  auto back = decode_length_delimited<KindsNest>(bytes);
  ASSERT_TRUE(back.has_value()) << back.error().text();
  // encode appends without a leading length, so the existing "xy" must survive in front of the
  // body.
  std::string appended = "xy";
  encode(*back, appended);
  EXPECT_EQ(spaced_hex(appended), spaced_hex("xy" + expected));
}

// Lists are sized ahead from the entries that follow; the result and the
// errors are those of reading entry by entry.
TEST(Kinds, ListsSpreadOverTheMessage) {
  struct Row {
    const char* hex;
    std::vector<std::uint32_t> numbers;
    const char* error;
  };
  // In the second row bb 01 opens and bc 01 closes a group of field 23, so the 68 07 inside is
  // skipped and 7 is not an element. In the third, ff 7f is 127 + 127 * 128 = 16383. The last two
  // stop inside an element and inside a packed run.
  const Row rows[] = {
      {"68 01 72 03 0a 01 61 68 02 6a 02 03 04 68 05", {1, 2, 3, 4, 5}, ""},
      {"68 01 bb 01 68 07 bc 01 68 02", {1, 2}, ""},
      {"6a 03 01 ff 7f 68 09", {1, 16383, 9}, ""},
      {"68 01 68", {}, "KindsSample.numbers: invalid varint"},
      {"68 01 68 02 6a 02 01", {}, "KindsSample.numbers: buffer underflow"},
  };
  for (const Row& row : rows) {
    auto back = decode<KindsSample>(unhex(row.hex));
    // An empty error text marks a row that must decode.
    if (*row.error == '\0') {
      ASSERT_TRUE(back.has_value()) << row.hex << ": " << back.error().text();
      EXPECT_EQ(back->numbers, row.numbers) << row.hex;
    } else {
      ASSERT_FALSE(back.has_value()) << row.hex;
      EXPECT_EQ(back.error().text(), std::string("failed to decode Protobuf message: ") + row.error) << row.hex;
    }
  }
  auto nest = decode<KindsNest>(unhex("0a 00 12 00 0a 02 0a 00 0a 00"));
  ASSERT_TRUE(nest.has_value());
  // The unknown 12 00 adds no child, and the 0a 00 inside the second child belongs to that child,
  // which leaves three.
  EXPECT_EQ(nest->child.size(), 3u);
  EXPECT_EQ(nest->child[1].child.size(), 1u);
  EXPECT_EQ(decode<KindsNest>(unhex("0a 00 0a 05 0a 00")).error().text(),
            "failed to decode Protobuf message: KindsNest.child: buffer underflow");
}

// 3b opens and 3c closes a group of field 7, so the body is a stack of nested groups, optionally
// with one varint field at the centre.
std::string grouped_room(int groups, bool inner_field) {
  std::string body;
  for (int i = 0; i < groups; ++i) body += '\x3b';
  // The length is given because the second byte is zero and would end a C string.
  if (inner_field) body += std::string("\x38\x00", 2);
  for (int i = 0; i < groups; ++i) body += '\x3c';
  std::string prefix(varint_size(body.size()), '\0');
  write_varint(prefix.data(), body.size());
  return prefix + body;
}

// The room is a level too: 99 groups plus the room make 100. A field inside the innermost group
// costs one more, so 98 groups with a field still pass and 99 do not.
TEST(Limits, SkippedGroupsCountAsLevels) {
  EXPECT_TRUE(decode_length_delimited<DataRoom>(grouped_room(99, false)).has_value());
  EXPECT_TRUE(decode_length_delimited<DataRoom>(grouped_room(98, true)).has_value());
  EXPECT_EQ(decode_length_delimited<DataRoom>(grouped_room(100, false)).error().text(),
            "failed to decode Protobuf message: recursion limit reached");
  EXPECT_EQ(decode_length_delimited<DataRoom>(grouped_room(99, true)).error().text(),
            "failed to decode Protobuf message: recursion limit reached");
}

TEST(Tables, EntriesComeInTextOrderWithTheirNames) {
  ComputeNode n;
  n.node = ComputeNodeAirlock{};
  std::vector<std::string> seen;
  for_each_field<ComputeNode>([&](const auto& entry) {
    using E = std::remove_cvref_t<decltype(entry)>;
    // Breaks the build if the table gains an entry of a third sort, which the two branches below
    // could not print.
    static_assert(is_field_v<E> || is_oneof_v<E>);
    std::string line = entry.name;
    if constexpr (is_oneof_v<E>) {
      // The callback receives the case that is set, here Airlock, and its name joins the line.
      entry.visit(entry.get(n), [&](const auto& c, auto, const auto&) { line += std::string("=") + c.case_name; });
    } else {
      line += std::string(":") + E::kind::proto_type;
    }
    seen.push_back(line);
  });
  // The table lists rate_limiting before node, whereas the encoder writes an airlock node before
  // the rate limit; the two orders are independent.
  EXPECT_EQ(seen, (std::vector<std::string>{"node_name:string", "rate_limiting:message", "node=Airlock"}));
  EXPECT_STREQ(enum_name(ComputeNodeFormat::Zip), "Zip");
  // Numbers without a name give a null pointer, so callers must test the result before printing
  // it.
  EXPECT_EQ(enum_name(static_cast<ComputeNodeFormat>(7)), nullptr);
}

}  // namespace
}  // namespace proto_kinds_test
}  // namespace tamric::proto
