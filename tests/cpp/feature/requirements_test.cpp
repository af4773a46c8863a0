/*
 * Checks requirement flags in two respects: how they are read from and written to JSON, and how
 * they match each other. The JSON tests feed text through round_trip and compare either the
 * rewritten text or the error with its position. The matching tests then show that membership in
 * the optional and required lists follows the same rule as matches on single flags.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "feature/requirements.h"
#include "json/json.h"
#include "support/json_round_trip.h"

namespace tamric::feature {
namespace feature_requirements_test {
namespace {

using test_support::round_trip;
using Case = test_support::RoundTripCase;

// Kept without a position, since the text reader adds line and column while conversion from a
// parsed value does not.
constexpr const char* kNoVariant = "data did not match any variant of untagged enum KnownOrUnknownRequirementFlagValue";

// Puts the details behind a prefix of 22 characters, from which the expected columns follow. For
// example {"type":"NOPE"} has 15 characters, so its error is at column 22 + 15 = 37, the end of
// the details value.
std::string flag_with(const std::string& details) { return R"({"name":"F","details":)" + details + "}"; }

TEST(RequirementFlag, DetailsForms) {
  const std::string no_variant = std::string("error: ") + kNoVariant;
  // Details are accepted as an object in any member order, with unknown members ignored, or as an
  // array of exactly type and value. In an array the type may also be a number counted from zero,
  // where 1 is DATASET, 2 is PROPERTY and 3 is refused; in an object a number is refused. Whatever
  // the input form, the output is an object with the type first and no value member unless the
  // type is PROPERTY.
  const std::vector<Case> cases = {
      {flag_with("null"), R"({"name":"F","details":null})"},
      {flag_with(R"({"type":"DATASET"})"), R"({"name":"F","details":{"type":"DATASET"}})"},
      {flag_with(R"({"type":"DATASET","value":null})"), R"({"name":"F","details":{"type":"DATASET"}})"},
      {flag_with(R"({"type":{"SUPPORTED":null}})"), R"({"name":"F","details":{"type":"SUPPORTED"}})"},
      {flag_with(R"({"value":"x","more":[1],"type":"PROPERTY"})"),
       R"({"name":"F","details":{"type":"PROPERTY","value":"x"}})"},
      {flag_with(R"(["PROPERTY","v"])"), R"({"name":"F","details":{"type":"PROPERTY","value":"v"}})"},
      {flag_with(R"([1,null])"), R"({"name":"F","details":{"type":"DATASET"}})"},
      {flag_with(R"([2,"v"])"), R"({"name":"F","details":{"type":"PROPERTY","value":"v"}})"},
      // Every unusable details value gives the one message, after the value.
      {flag_with(R"({"type":"NOPE"})"), no_variant + " at line 1 column 37"},
      {flag_with(R"("DATASET")"), no_variant + " at line 1 column 31"},
      {flag_with(R"({"type":"PROPERTY"})"), no_variant + " at line 1 column 41"},
      {flag_with(R"({"type":"PROPERTY","value":1})"), no_variant + " at line 1 column 51"},
      {flag_with(R"({"type":"DATASET","value":"x"})"), no_variant + " at line 1 column 52"},
      {flag_with(R"({"type":"dataset"})"), no_variant + " at line 1 column 40"},
      {flag_with(R"({"type":"DATASET","type":"DATASET"})"), no_variant + " at line 1 column 57"},
      {flag_with(R"({"value":null})"), no_variant + " at line 1 column 36"},
      {flag_with(R"({"type":1})"), no_variant + " at line 1 column 32"},
      {flag_with(R"(["DATASET"])"), no_variant + " at line 1 column 33"},
      {flag_with(R"(["DATASET",null,null])"), no_variant + " at line 1 column 43"},
      {flag_with(R"([3,null])"), no_variant + " at line 1 column 30"},
      {flag_with("true"), no_variant + " at line 1 column 26"},
      // Syntax errors inside the details keep their own message.
      {flag_with(R"({"type":"DATASET",})"), "error: trailing comma at line 1 column 41"},
      {R"({"name":"F"})", "error: missing field `details` at line 1 column 12"},
      {R"({"details":null})", "error: missing field `name` at line 1 column 16"},
      {R"({"name":"F","name":"G","details":null})", "error: duplicate field `name` at line 1 column 18"},
      {R"(["F",{"type":"SUPPORTED"}])", R"({"name":"F","details":{"type":"SUPPORTED"}})"},
      {R"(["F"])", "error: invalid length 1, expected struct RequirementFlag with 2 elements at line 1 column 5"},
      {"7", "error: invalid type: integer `7`, expected struct RequirementFlag at line 1 column 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(round_trip<RequirementFlag>(c.input), c.expected) << c.input;

  // Reading from a parsed value has no text position left, so the message must equal the bare
  // constant.
  auto v = json::parse_value(R"({"name":"F","details":"DATASET"})");
  EXPECT_EQ(json::from_value<RequirementFlag>(*v).error().display(), kNoVariant);
  auto w = json::parse_value(R"({"name":"F","details":{"value":"p","type":"PROPERTY"}})");
  // The value comes before the type here, which must work on this path as it does when reading
  // text.
  EXPECT_EQ(json::from_value<RequirementFlag>(*w).value(), RequirementFlag::property("F", "p"));
}

TEST(Requirements, ReadsAndWrites) {
  // Output puts optional before required even when the input has them the other way round, and the
  // array form uses that same order. Unlike bad details, errors at this level keep their specific
  // message.
  const std::vector<Case> cases = {
      {R"({"required":[],"optional":[{"name":"A","details":null}],"x":1})",
       R"({"optional":[{"name":"A","details":null}],"required":[]})"},
      {R"([[],[["B",{"type":"DATASET"}]]])", R"({"optional":[],"required":[{"name":"B","details":{"type":"DATASET"}}]})"},
      {R"({"optional":[]})", "error: missing field `required` at line 1 column 15"},
      {R"({"optional":[],"required":null})", "error: invalid type: null, expected a sequence at line 1 column 30"},
      {R"([[]])", "error: invalid length 1, expected struct Requirements with 2 elements at line 1 column 4"},
      {"null", "error: invalid type: null, expected struct Requirements at line 1 column 4"},
  };
  for (const auto& c : cases) EXPECT_EQ(round_trip<Requirements>(c.input), c.expected) << c.input;
}

TEST(RequirementFlag, Matching) {
  // A flag with no details, the state that "details":null is read into.
  const RequirementFlag unknown{"F", {}};
  const RequirementFlag dataset = RequirementFlag::dataset("F");
  const RequirementFlag supported = RequirementFlag::supported("F");
  const RequirementFlag property = RequirementFlag::property("F", "Email");
  struct MatchCase {
    RequirementFlag a;
    RequirementFlag b;
    bool matches;
  };
  // Matching is not plain equality: a flag without details does not match even itself. Otherwise
  // the name, the kind and the property value must agree exactly, so a change of case or a
  // trailing space is enough to fail.
  const MatchCase cases[] = {
      {dataset, dataset, true},
      {supported, supported, true},
      {property, property, true},
      {unknown, unknown, false},
      {dataset, unknown, false},
      {dataset, property, false},
      {dataset, supported, false},
      {property, RequirementFlag::property("F", "email"), false},
      {dataset, RequirementFlag::dataset("f"), false},
      {dataset, RequirementFlag::dataset("F "), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a.matches(c.b), c.matches) << json::to_string(c.a) << " " << json::to_string(c.b);
    // Repeats the check with the sides swapped, because matching must be symmetric.
    EXPECT_EQ(c.b.matches(c.a), c.matches) << json::to_string(c.a) << " " << json::to_string(c.b);
  }
}

TEST(Requirements, Membership) {
  const RequirementFlag unknown{"U", {}};
  // The first brace group fills optional and the second required, as the lookups below confirm.
  Requirements req{{unknown, RequirementFlag::dataset("D")}, {RequirementFlag::property("P", "v")}};
  // The flag is in the list and still not found, because a flag without details matches nothing.
  EXPECT_FALSE(req.optional_contains(unknown));
  EXPECT_FALSE(req.required_contains(unknown));
  EXPECT_TRUE(req.optional_contains(RequirementFlag::dataset("D")));
  EXPECT_FALSE(req.required_contains(RequirementFlag::dataset("D")));
  EXPECT_TRUE(req.required_contains(RequirementFlag::property("P", "v")));
  EXPECT_FALSE(req.required_contains(RequirementFlag::property("P", "V")));
  // A property flag with an empty value is not the same as a dataset flag of the same name.
  EXPECT_FALSE(req.optional_contains(RequirementFlag::property("D", "")));
  EXPECT_FALSE(Requirements{}.optional_contains(RequirementFlag::dataset("D")));
}

}  // namespace
}  // namespace feature_requirements_test
}  // namespace tamric::feature
