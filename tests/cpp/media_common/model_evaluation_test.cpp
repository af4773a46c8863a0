/*
 * Checks ModelEvaluationConfig on three paths: read from JSON text, read from an already parsed
 * value, and appended to an object under construction by its field writer. Text cases go through
 * round_trip and give rewritten JSON or an error with its position; errors from parsed values
 * carry no position and are partly worded differently. A small local record shows how the config
 * behaves as an optional member of a larger one.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "json/json.h"
#include "support/json_round_trip.h"
#include "media_common/model_evaluation.h"

namespace tamric::media_common {
namespace media_common_model_evaluation_test {
namespace {

// A holder of the member as the media records declare it.
struct Holder {
  std::optional<ModelEvaluationConfig> model_evaluation;
  bool operator==(const Holder&) const = default;
};
// Sits in Holder's namespace so that argument-dependent lookup can find it through
// json::Tag<Holder>. The name and the single member given here show up in the error text "struct
// Holder with 1 element".
constexpr auto json_schema(json::Tag<Holder>) {
  return json::record("Holder", json::optional_member("modelEvaluation", &Holder::model_evaluation));
}

using test_support::round_trip;
using Case = test_support::RoundTripCase;

// Shared by the text and the parsed-value tests; the text case adds the position after it.
constexpr const char* kUnknownMetric =
    "unknown variant `roc_curve`, expected one of `ROC_CURVE`, `DISTANCE_TO_EMBEDDING`, `JACCARD`";

TEST(ModelEvaluationConfig, ReadsAndWrites) {
  // The two members are read in either order and written with preScopeMerge first; repeated
  // metrics stay and unknown members are skipped. A metric may be a string or a single-key object
  // holding null, and is written back as a string. Columns count from 1: in the roc_curve case the
  // array opens at 18 and the 11 characters of the quoted name end at 29. In [[],[],[]] reading
  // stops at 8, where the third array begins.
  const std::vector<Case> cases = {
      {R"({"postScopeMerge":["JACCARD"],"preScopeMerge":["ROC_CURVE","ROC_CURVE",{"DISTANCE_TO_EMBEDDING":null}]})",
       R"({"preScopeMerge":["ROC_CURVE","ROC_CURVE","DISTANCE_TO_EMBEDDING"],"postScopeMerge":["JACCARD"]})"},
      {R"({"preScopeMerge":[],"postScopeMerge":[],"other":{"a":1}})", R"({"preScopeMerge":[],"postScopeMerge":[]})"},
      {R"([["JACCARD"],[]])", R"({"preScopeMerge":["JACCARD"],"postScopeMerge":[]})"},
      {R"({"preScopeMerge":["roc_curve"],"postScopeMerge":[]})",
       std::string("error: ") + kUnknownMetric + " at line 1 column 29"},
      {R"({"preScopeMerge":[{"JACCARD":1}],"postScopeMerge":[]})",
       "error: invalid type: integer `1`, expected unit at line 1 column 30"},
      {R"({"preScopeMerge":[{"JACCARD":nul}],"postScopeMerge":[]})", "error: expected ident at line 1 column 33"},
      {R"({"preScopeMerge":[{}],"postScopeMerge":[]})", "error: expected value at line 1 column 20"},
      {R"({"preScopeMerge":[2],"postScopeMerge":[]})", "error: expected value at line 1 column 19"},
      {R"({"preScopeMerge":null,"postScopeMerge":[]})",
       "error: invalid type: null, expected a sequence at line 1 column 21"},
      {R"({"preScopeMerge":[]})", "error: missing field `postScopeMerge` at line 1 column 20"},
      {R"({})", "error: missing field `preScopeMerge` at line 1 column 2"},
      {R"({"preScopeMerge":[],"preScopeMerge":[]})", "error: duplicate field `preScopeMerge` at line 1 column 35"},
      {R"([[]])", "error: invalid length 1, expected struct ModelEvaluationConfig with 2 elements at line 1 column 4"},
      {R"([[],[],[]])", "error: trailing characters at line 1 column 8"},
      {R"("ROC_CURVE")",
       R"(error: invalid type: string "ROC_CURVE", expected struct ModelEvaluationConfig at line 1 column 11)"},
  };
  for (const auto& c : cases) EXPECT_EQ(round_trip<ModelEvaluationConfig>(c.input), c.expected) << c.input;
  // Two keys in one metric object are refused even though both are known metrics with null.
  EXPECT_EQ(json::from_str<ModelEvaluationConfig>(
                R"({"preScopeMerge":[{"JACCARD":null,"ROC_CURVE":null}],"postScopeMerge":[]})")
                .error()
                .message,
            "expected value");
}

TEST(ModelEvaluationConfig, HoldingMemberIsOptionalAndAlwaysWritten) {
  // A missing member and a null one both read as no config, and both are written as null. The
  // array form is stricter: [null] is accepted, but [] lacks its element.
  const std::vector<Case> cases = {
      {R"({})", R"({"modelEvaluation":null})"},
      {R"({"modelEvaluation":null})", R"({"modelEvaluation":null})"},
      {R"({"modelEvaluation":{"preScopeMerge":[],"postScopeMerge":[]}})",
       R"({"modelEvaluation":{"preScopeMerge":[],"postScopeMerge":[]}})"},
      {R"([null])", R"({"modelEvaluation":null})"},
      {R"([])", "error: invalid length 0, expected struct Holder with 1 element at line 1 column 2"},
      {R"({"modelEvaluation":nil})", "error: expected ident at line 1 column 21"},
      {R"({"modelEvaluation":)", "error: EOF while parsing a value at line 1 column 19"},
  };
  for (const auto& c : cases) EXPECT_EQ(round_trip<Holder>(c.input), c.expected) << c.input;
}

TEST(ModelEvaluationConfig, ReadsFromParsedValues) {
  struct ValueCase {
    std::string input;
    std::string message;
  };
  // Wording differs from the text reader for the same input: [[],[],[]] is reported here as length
  // 3, there as trailing characters.
  const ValueCase cases[] = {
      {R"([[],[],[]])", "invalid length 3, expected 2 elements in sequence"},
      {R"([[]])", "invalid length 1, expected struct ModelEvaluationConfig with 2 elements"},
      {R"({"preScopeMerge":[{}],"postScopeMerge":[]})", "invalid value: map, expected map with a single key"},
      {R"({"preScopeMerge":[3],"postScopeMerge":[]})", "invalid type: integer `3`, expected string or map"},
      {R"({"preScopeMerge":["roc_curve"],"postScopeMerge":[]})", kUnknownMetric},
  };
  for (const auto& c : cases) {
    auto v = json::parse_value(c.input);
    // Parsing has to succeed so that the error checked below comes from from_value; stopping here
    // also avoids dereferencing an empty result.
    ASSERT_TRUE(v.has_value());
    auto r = json::from_value<ModelEvaluationConfig>(*v);
    ASSERT_FALSE(r.has_value()) << c.input;
    EXPECT_EQ(r.error().display(), c.message) << c.input;
  }
  auto v = json::parse_value(R"({"preScopeMerge":[{"JACCARD":null}],"postScopeMerge":["ROC_CURVE"]})");
  EXPECT_EQ(json::from_value<ModelEvaluationConfig>(*v).value(),
            (ModelEvaluationConfig{{ModelEvaluationType::Jaccard}, {ModelEvaluationType::RocCurve}}));
  // With an optional target, null is a valid value that gives no config rather than an error.
  auto null_value = json::parse_value("null");
  EXPECT_EQ(json::from_value<std::optional<ModelEvaluationConfig>>(*null_value).value(), std::nullopt);
}

TEST(ModelEvaluationConfig, FieldWriter) {
  std::string out = "{";
  // The flag tells whether this is the first field: true leaves out the comma, false puts one
  // before the key. The caller chooses the key, and a missing config is written as null.
  ModelEvaluationConfig::write_json_field(out, true, "modelEvaluation",
                                          ModelEvaluationConfig{{ModelEvaluationType::RocCurve}, {}});
  ModelEvaluationConfig::write_json_field(out, false, "other", std::nullopt);
  out += "}";
  EXPECT_EQ(out, R"({"modelEvaluation":{"preScopeMerge":["ROC_CURVE"],"postScopeMerge":[]},"other":null})");
}

}  // namespace
}  // namespace media_common_model_evaluation_test
}  // namespace tamric::media_common
