/*
 * Checks how requirement formulas, and the record that holds them, are read from JSON, written
 * back, copied and evaluated. The reading tables go through round_trip, which yields either the
 * rewritten JSON or a text starting with "error: ", so one string comparison covers both outcomes.
 * The evaluation test builds formulas with small helper functions and asks is_satisfied_by about a
 * list of flags.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/json.h"
#include "support/json_round_trip.h"
#include "media_common/consumer_requirements.h"

namespace tamric::media_common {
namespace media_common_consumer_requirements_test {
namespace {

using feature::RequirementFlag;

using test_support::round_trip;
using Case = test_support::RoundTripCase;

TEST(RequirementExpression, ReadsAndWrites) {
  // A flag may come as an object or as an array of its fields, so ["X",null] is rewritten as an
  // object. A null value inside details is dropped on writing, while null details are kept.
  const std::vector<Case> cases = {
      {R"({"and":[{"has":{"name":"X","details":{"type":"DATASET","value":null}}},{"or":[]},{"exclusiveOr":[]}]})",
       R"({"and":[{"has":{"name":"X","details":{"type":"DATASET"}}},{"or":[]},{"exclusiveOr":[]}]})"},
      {R"({"has":["X",null]})", R"({"has":{"name":"X","details":null}})"},
      {R"("or")", "error: invalid type: unit variant, expected newtype variant at line 1 column 4"},
      {R"({"not":[]})",
       "error: unknown variant `not`, expected one of `or`, `and`, `exclusiveOr`, `has` at line 1 column 6"},
      {R"({"or":null})", "error: invalid type: null, expected a sequence at line 1 column 10"},
      {R"({"has":"X"})", R"(error: invalid type: string "X", expected struct RequirementFlag at line 1 column 10)"},
  };
  for (const auto& c : cases) EXPECT_EQ(round_trip<RequirementExpression>(c.input), c.expected) << c.input;
  // A formula object takes a single key; a second one is rejected, and just the message is
  // compared here, not the position.
  EXPECT_EQ(json::from_str<RequirementExpression>(R"({"or":[],"and":[]})").error().message, "expected value");
}

TEST(RequirementExpression, NestingIsBoundedByTheReader) {
  std::string deep;
  // Each level opens an object and an array, so 100 levels make 200 nested containers. The
  // brackets balance, which leaves depth as the reason for the failure.
  for (int i = 0; i < 100; ++i) deep += R"({"or":[)";
  for (int i = 0; i < 100; ++i) deep += "]}";
  auto r = json::from_str<RequirementExpression>(deep);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message, "recursion limit exceeded");
}

TEST(ConsumerRequirements, ReadsAndWrites) {
  // A missing required member is accepted and written as null, but optional must be present. The
  // array form needs both elements, so [[]] fails although {"optional":[]} is accepted.
  const std::vector<Case> cases = {
      {R"({"optional":[]})", R"({"optional":[],"required":null})"},
      {R"({"optional":[],"required":null})", R"({"optional":[],"required":null})"},
      {R"([[],{"has":{"name":"A","details":{"type":"SUPPORTED"}}}])",
       R"({"optional":[],"required":{"has":{"name":"A","details":{"type":"SUPPORTED"}}}})"},
      {R"([[]])", "error: invalid length 1, expected struct ConsumerRequirements with 2 elements at line 1 column 4"},
      {R"({"required":null})", "error: missing field `optional` at line 1 column 17"},
      {"[]", "error: invalid length 0, expected struct ConsumerRequirements with 2 elements at line 1 column 2"},
      {"1", "error: invalid type: integer `1`, expected struct ConsumerRequirements at line 1 column 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(round_trip<ConsumerRequirements>(c.input), c.expected) << c.input;

  auto original = json::from_str<ConsumerRequirements>(
      R"({"optional":[{"name":"A","details":null}],"required":{"or":[{"and":[]}]}})");
  ASSERT_TRUE(original.has_value());
  ConsumerRequirements copy = original->clone();
  EXPECT_EQ(copy, *original);
  // If clone shared its nested members, this would empty both formulas and they would still
  // compare equal.
  std::get<Or>(copy.required->value).members.clear();
  EXPECT_NE(copy, *original);
}

RequirementExpression has(const RequirementFlag& flag) { return RequirementExpression{flag}; }
RequirementExpression any_of(std::vector<RequirementExpression> members) { return RequirementExpression{Or{std::move(members)}}; }
RequirementExpression all_of(std::vector<RequirementExpression> members) { return RequirementExpression{And{std::move(members)}}; }
RequirementExpression one_of(std::vector<RequirementExpression> members) {
  return RequirementExpression{ExclusiveOr{std::move(members)}};
}

TEST(RequirementExpression, Evaluation) {
  const RequirementFlag x = RequirementFlag::dataset("X");
  const RequirementFlag y = RequirementFlag::dataset("Y");
  const RequirementFlag z = RequirementFlag::dataset("Z");
  const RequirementFlag segments = RequirementFlag::dataset("SEGMENTS_DATA");
  const RequirementFlag segments_property = RequirementFlag::property("SEGMENTS_DATA", "");
  // Shares its name with x but has empty details; the "has unknown" case expects a miss even with
  // this very flag in the list.
  const RequirementFlag unknown{"X", {}};
  struct EvalCase {
    const char* label;
    RequirementExpression formula;
    FlagRefs flags;
    bool holds;
  };
  // An exclusive or holds for exactly one true member: over X, Y and Z, {x} gives one and holds,
  // {x, z} gives two and fails. Without members, "and" holds while the other two do not, even with
  // x in the list.
  const EvalCase cases[] = {
      {"empty and", all_of({}), {}, true},
      {"empty or", any_of({}), {x}, false},
      {"empty exclusive or", one_of({}), {x}, false},
      {"xor, one of three", one_of({has(x), has(y), has(z)}), {x}, true},
      {"xor, two of three", one_of({has(x), has(y), has(z)}), {x, z}, false},
      {"xor, none", one_of({has(x), has(y)}), {z}, false},
      {"has dataset", has(segments), {x, segments}, true},
      {"has, property of that name", has(segments), {segments_property}, false},
      {"has, empty list", has(segments), {}, false},
      {"has unknown", has(unknown), {unknown, x}, false},
      {"and fails", all_of({has(x), has(y)}), {x}, false},
      {"and holds", all_of({has(x), any_of({has(y), has(z)})}), {z, x}, true},
      {"or holds", any_of({has(y), has(x)}), {x}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(c.formula.is_satisfied_by(c.flags), c.holds) << c.label;
}

}  // namespace
}  // namespace media_common_consumer_requirements_test
}  // namespace tamric::media_common
