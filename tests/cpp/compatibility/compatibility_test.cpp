// Whether a data lab can serve a media insights or AB media room.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compatibility/compatibility.h"
#include "lookalike_media/fixtures.h"

namespace tamric::compatibility {
namespace compatibility_compatibility_test {
namespace {

// Both arguments are spliced in unescaped, so the name must need no JSON escaping and the details
// must already be JSON text. Passing "null" as details gives a flag of unknown value.
std::string flag(const std::string& name, const std::string& details = R"({"type":"DATASET"})") {
  return R"({"name":")" + name + R"(","details":)" + details + "}";
}
std::string has(const std::string& name) { return R"({"has":)" + flag(name) + "}"; }
// The size is 1 while only the opening bracket is there, so the first item gets no comma: items 1
// and 2 give [1,2], and no items give [].
std::string list(const std::vector<std::string>& items) {
  std::string out = "[";
  for (const auto& item : items) out += (out.size() > 1 ? "," : "") + item;
  return out + "]";
}
std::string connective(const std::string& kind, const std::vector<std::string>& members) {
  return "{\"" + kind + "\":" + list(members) + "}";
}

std::string data_lab(const std::vector<std::string>& optional, const std::vector<std::string>& required) {
  return R"({"v0":{"features":[],"provides":{"optional":)" + list(optional) + R"(,"required":)" + list(required) +
         R"(},"compute":null}})";
}
// The formula goes in as raw JSON: "null" stands for a room without one, otherwise it is a "has"
// object or a connective.
std::string consumes(const std::vector<std::string>& optional, const std::string& formula) {
  return R"({"optional":)" + list(optional) + R"(,"required":)" + formula + "}";
}
std::string ab_room(const std::string& consumed) {
  return R"({"v0":{"features":[],"consumes":)" + consumed + R"(,"compute":null}})";
}
// Unlike the AB room, this one carries a feature and a compute with the unknown tag v9. The table
// expects the same verdict from both rooms, so neither member may influence the result or make the
// reading fail.
std::string mi_room(const std::string& consumed) {
  return R"({"v0":{"features":["F"],"consumes":)" + consumed + R"(,"compute":{"v9":1}}})";
}

struct Case {
  std::string what;
  std::vector<std::string> lab_optional, lab_required;
  std::vector<std::string> room_optional;
  std::string formula;  // "null" for none
  bool compatible;
};

// The braces reach the vector's iterator-range constructor, because reverse iterators do not
// convert to strings and so cannot form an initializer list.
std::vector<std::string> reversed(std::vector<std::string> items) { return {items.rbegin(), items.rend()}; }

// Two conditions have to hold together. The formula, if there is one, must be true over the lab's
// optional and required flags, and each flag the lab requires must be accepted by the room: either
// listed as optional with an equal value, or able on its own to satisfy a top-level member of the
// formula. With X and W required, or[and[X,W]] is true as a whole, yet X alone does not satisfy
// the inner "and", so the lab is refused until the room lists both flags as optional.
TEST(ConsumerCompatibility, Table) {
  const std::string x = flag("X"), y = flag("Y"), z = flag("Z"), w = flag("W");
  const std::vector<Case> cases = {
      {"no formula, lab requires nothing", {x, y}, {}, {}, "null", true},
      {"no formula, lab requires a flag", {}, {x}, {}, "null", false},
      {"a required flag named among the optional ones", {}, {x}, {y, x}, "null", true},
      {"same name, other value", {}, {x}, {flag("X", R"({"type":"SUPPORTED"})")}, "null", false},
      {"empty or: nothing satisfies it", {x}, {}, {}, connective("or", {}), false},
      {"empty and holds", {x}, {}, {}, connective("and", {}), true},
      {"empty and accepts no required flag", {}, {x}, {}, connective("and", {}), false},
      {"and over has and or: its members accept each flag",
       {}, {x, y, z}, {}, connective("and", {has("X"), connective("or", {has("Y"), has("Z")})}), true},
      {"and over has and or: a formula that fails", {}, {x, z}, {},
       connective("and", {has("X"), has("Y")}), false},
      {"or of an and: no single flag satisfies the member", {}, {x, w}, {},
       connective("or", {connective("and", {has("X"), has("W")})}), false},
      {"or of an and, required flags optional in the room", {}, {x, w}, {x, w},
       connective("or", {connective("and", {has("X"), has("W")})}), true},
      {"a top-level empty and accepts every flag", {}, {x}, {},
       connective("or", {connective("and", {}), has("Y")}), true},
      {"exclusive or: both provided", {x, y}, {}, {}, connective("exclusiveOr", {has("X"), has("Y")}), false},
      {"exclusive or: one provided", {}, {x}, {}, connective("exclusiveOr", {has("X"), has("Y")}), true},
      {"formula over required and optional flags together", {y}, {x}, {}, connective("and", {has("X"), has("Y")}),
       true},
      {"has: the formula itself is the top-level member", {}, {x}, {}, has("X"), true},
      {"a flag of unknown value is never had", {flag("X", "null")}, {}, {},
       R"({"has":)" + flag("X", "null") + "}", false},
      {"a provided property must match its text", {}, {flag("P", R"({"type":"PROPERTY","value":"a"})")}, {},
       R"({"has":)" + flag("P", R"({"type":"PROPERTY","value":"b"})") + "}", false},
  };
  for (const auto& c : cases) {
    // Each case runs in the written and in the reversed order, since the order of flags in a list
    // must not change the verdict. The formula text itself is not reversed.
    for (bool reverse : {false, true}) {
      auto order = [&](const std::vector<std::string>& items) { return reverse ? reversed(items) : items; };
      const std::string lab = data_lab(order(c.lab_optional), order(c.lab_required));
      const std::string consumed = consumes(order(c.room_optional), c.formula);
      auto ab = is_data_lab_compatible_with_ab_media_dcr_serialized(lab, ab_room(consumed));
      auto mi = is_data_lab_compatible_with_media_insights_dcr_serialized(lab, mi_room(consumed));
      // Both results are checked before they are dereferenced below; reading the value of a failed
      // result would be undefined.
      ASSERT_TRUE(ab.has_value() && mi.has_value()) << c.what;
      EXPECT_EQ(*ab, c.compatible) << c.what << (reverse ? " (reversed)" : "");
      EXPECT_EQ(*mi, c.compatible) << c.what << (reverse ? " (reversed)" : "");
    }
  }
}

// With two unreadable texts the error reported must be the lab's, so callers see a stable message
// whichever room function they use.
TEST(ConsumerCompatibility, TheDataLabIsReadFirst) {
  const std::string lab = data_lab({}, {});
  const std::string room = ab_room(consumes({}, "null"));
  auto both_bad = is_data_lab_compatible_with_ab_media_dcr_serialized("{", "[");
  ASSERT_FALSE(both_bad.has_value());
  EXPECT_EQ(both_bad.error().message, "EOF while parsing a value at line 1 column 1");
  auto lab_bad = is_data_lab_compatible_with_media_insights_dcr_serialized(R"({"v1":{}})", room);
  ASSERT_FALSE(lab_bad.has_value());
  EXPECT_EQ(lab_bad.error().message, "unknown variant `v1`, expected `v0` at line 1 column 5");
  // The room text is 80 characters long, so the extra bracket stands at column 81. The lab is well
  // formed here, which leaves the room as the source of the error.
  auto room_bad = is_data_lab_compatible_with_ab_media_dcr_serialized(lab, ab_room(consumes({}, "null")) + "]");
  ASSERT_FALSE(room_bad.has_value());
  EXPECT_EQ(room_bad.error().message, "trailing characters at line 1 column 81");
  // A compute that is no known payload fails an AB media room, not a media
  // insights room.
  const std::string odd_compute = R"({"v0":{"features":[],"consumes":{"optional":[]},"compute":{"v9":1}}})";
  // This room also leaves out "required", which reads like a room without a formula. As the lab
  // requires nothing, the verdict is true.
  EXPECT_TRUE(is_data_lab_compatible_with_media_insights_dcr_serialized(lab, odd_compute).value());
  EXPECT_FALSE(is_data_lab_compatible_with_ab_media_dcr_serialized(lab, odd_compute).has_value());
}

// The hashing argument is a raw JSON value for "hashMatchingIdWith", so an algorithm has to arrive
// with its own quotes and "null" means no hashing.
std::string legacy_room(const std::string& tag, const std::string& hashing) {
  return media_insights::test::versioned(tag, lookalike_media::test::room_record({{"hashMatchingIdWith", hashing}}));
}
// Here "required" is a plain list of flags, not a formula as in the rooms built by consumes().
std::string v3_room(const std::vector<std::string>& optional, const std::vector<std::string>& required) {
  return R"({"v3":{"features":[],"consumes":{"optional":)" + list(optional) + R"(,"required":)" + list(required) +
         R"(},"compute":null}})";
}

// The check runs in both directions: flags the room requires must be among the lab's optional or
// required ones, and flags the lab requires must be among the room's optional or required ones.
// The rooms v0 to v2 get their lists from the room's settings, so null hashing asks for UNHASHED
// and a lab offering that fails once the room hashes with SHA256_HEX. A v3 room states its lists
// itself, so an empty one accepts a lab exactly when the lab requires nothing.
TEST(LookalikeCompatibility, Table) {
  const std::string matching = flag("MATCHING_DATA"), segments = flag("SEGMENTS_DATA");
  const std::string demographics = flag("DEMOGRAPHICS_DATA");
  const std::string email = flag("MATCHING_DATA_USER_ID_FORMAT", R"({"type":"PROPERTY","value":"EMAIL"})");
  const std::string unhashed =
      flag("MATCHING_DATA_USER_ID_HASHING_ALGORITHM", R"({"type":"PROPERTY","value":"UNHASHED"})");
  struct Case {
    std::string what;
    std::vector<std::string> lab_optional, lab_required;
    std::string room;
    bool compatible;
  };
  const std::vector<Case> cases = {
      {"all four needed flags, split over the lab's lists", {segments, unhashed}, {matching, email},
       legacy_room("v0", "null"), true},
      {"a hashed room needs SHA256_HEX", {segments, unhashed}, {matching, email},
       legacy_room("v0", R"("SHA256_HEX")"), false},
      {"a required flag the room lists as optional", {segments, unhashed}, {matching, email, demographics},
       legacy_room("v1", "null"), true},
      {"a required flag the room does not know", {segments, unhashed}, {matching, email, flag("OTHER")},
       legacy_room("v1", "null"), false},
      {"a flag the room requires is missing", {}, {matching, segments, unhashed}, legacy_room("v2", "null"), false},
      {"an empty v3 room and a lab that requires nothing", {matching}, {}, v3_room({}, {}), true},
      {"an empty v3 room and a lab that requires something", {}, {matching}, v3_room({}, {}), false},
      {"a v3 room's own lists", {segments}, {matching}, v3_room({matching}, {segments}), true},
      {"same name, other value", {flag("SEGMENTS_DATA", R"({"type":"SUPPORTED"})")}, {},
       v3_room({}, {segments}), false},
  };
  for (const auto& c : cases) {
    for (bool reverse : {false, true}) {
      auto order = [&](const std::vector<std::string>& items) { return reverse ? reversed(items) : items; };
      auto result = is_data_lab_compatible_with_lookalike_media_dcr_serialized(
          data_lab(order(c.lab_optional), order(c.lab_required)), c.room);
      // The streamed part is evaluated only when the assertion fails, so error() is not called on
      // a successful result.
      ASSERT_TRUE(result.has_value()) << c.what << ": " << result.error().message;
      EXPECT_EQ(*result, c.compatible) << c.what << (reverse ? " (reversed)" : "");
    }
  }
}

TEST(LookalikeCompatibility, ReadFailures) {
  auto both_bad = is_data_lab_compatible_with_lookalike_media_dcr_serialized("{", "[");
  ASSERT_FALSE(both_bad.has_value());
  EXPECT_EQ(both_bad.error().message, "EOF while parsing a value at line 1 column 1");
  // An empty but valid lab lets the reader get as far as the room. Column 5 is the closing quote
  // of the unknown tag, so the payload behind it plays no part.
  auto room_bad = is_data_lab_compatible_with_lookalike_media_dcr_serialized(data_lab({}, {}), R"({"v4":{}})");
  ASSERT_FALSE(room_bad.has_value());
  EXPECT_EQ(room_bad.error().message, "unknown variant `v4`, expected one of `v0`, `v1`, `v2`, `v3` at line 1 column 5");
}

}  // namespace
}  // namespace compatibility_compatibility_test
}  // namespace tamric::compatibility
