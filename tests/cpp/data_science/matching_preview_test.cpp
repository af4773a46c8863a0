/*
 * Checks the JSON forms of the matching, preview and post computation nodes, and the parsing of
 * the configuration text that a matching node carries. The node itself keeps this text as an
 * opaque string; parse_matching_node_config reads it later, takes the query from it and fills in
 * the other settings with fixed values. Record checks go through check_cases, while the
 * configuration parser has its own table because it reports one message for every failure tested
 * here.
 */
#include <gtest/gtest.h>

#include <string>

#include "data_science/matching.h"
#include "data_science/preview_post.h"
#include "data_science/shared/matching_config.h"
#include "json_cases.h"

namespace tamric::data_science {
namespace data_science_matching_preview_test {
namespace {

using testing::check_cases;
using testing::JsonCase;

// The argument must be a complete JSON string literal with its quotes and escapes, since it is
// pasted in as it stands. Members follow the writer's order, so the result can serve as an "="
// row.
std::string matching(const std::string& config_json_string) {
  return R"({"staticContentSpecificationId":"sc","specificationId":"m","output":"/output","dependencies":["a","b"],"config":)" +
         config_json_string + R"(,"enableLogsOnError":false,"enableLogsOnSuccess":true})";
}

TEST(MatchingComputationNode, CarriesItsConfigurationAsText) {
  // The node reader accepts any string as configuration, even text that is not JSON, but refuses a
  // nested object. An array must supply all seven values in member order.
  check_cases<MatchingComputationNode>({
      {matching(R"("{\"query\":{\"var\":\"a\"}}")"), "="},
      // Not JSON: still just a text here.
      {matching(R"("not json {")"), "="},
      {R"(["sc","m","/output",["a","b"],"x",false,true])", matching(R"("x")")},
      {R"({"staticContentSpecificationId":"sc","specificationId":"m","output":"o","dependencies":[],"config":"",)"
       R"("enableLogsOnError":false}^)",
       "!missing field `enableLogsOnSuccess`"},
      {R"(["sc","m","o",[],"",false]^)", "!invalid length 6, expected struct MatchingComputationNode with 7 elements"},
      {R"({"config":^{}})", "!invalid type: map, expected a string"},
  });
}

struct MatchingConfigCase {
  std::string config;
  std::string written;  // empty when parsing must fail
};

// Leaves the other members at their defaults, as these tests vary only the configuration text.
MatchingComputationNode node_with_config(std::string config) {
  MatchingComputationNode node;
  node.config = std::move(config);
  return node;
}

TEST(ParseMatchingNodeConfig, CompletesTheConfiguration) {
  // These values replace whatever the input says: "round": 5 comes out as 100 and "epsilon": 9 as
  // 1. Only the query survives from the text.
  const std::string tail = R"(,"round":100,"epsilon":1,"sensitivity":10,"dependency_paths":[]})";
  // Whitespace around the document is accepted, but other trailing text is not. An expression is
  // an object with exactly one known tag, so a second tag beside "var" fails, as does an object
  // where "or" needs a list.
  const MatchingConfigCase cases[] = {
      {R"({"query": {"var": "a"}, "round": 5})", R"({"query":{"var":"a"})" + tail},
      {R"({"query": {"var": "a"}})", R"({"query":{"var":"a"})" + tail},
      {R"([{"var": "a"}])", R"({"query":{"var":"a"})" + tail},
      {" {\"epsilon\":9,\"query\":{\"var\":\"\"},\"dependency_paths\":[\"x\"]}\n\t ", R"({"query":{"var":""})" + tail},
      {R"({"query": {"and": [{"==": [{"var": "a"}, {"var": "b"}]}, {"or": []}]}})",
       R"({"query":{"and":[{"==":[{"var":"a"},{"var":"b"}]},{"or":[]}]})" + tail},
      {"{}", ""},
      {"[]", ""},
      {R"({"query": {"var": "a"}} x)", ""},
      {R"({"query": {"var": "a"}},)", ""},
      {R"({"query": "var"})", ""},
      {R"({"query": {"not": []}})", ""},
      {R"({"query": {"var": "a", "or": []}})", ""},
      {R"({"query": {"or": {}}})", ""},
      {R"({"query": {"var": "a"}, "query": {"var": "b"}})", ""},
      {"", ""},
      {"not json", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("config: " + c.config);
    auto parsed = shared::parse_matching_node_config(node_with_config(c.config));
    if (c.written.empty()) {
      ASSERT_FALSE(parsed.has_value());
      EXPECT_EQ(parsed.error().message, "Failed to deserialise Match node config");
      // Missing members, bad syntax and unknown tags all end in this one message, without a
      // position.
      continue;
    }
    ASSERT_TRUE(parsed.has_value()) << parsed.error().message;
    EXPECT_EQ(parsed->round, 100);
    EXPECT_EQ(parsed->epsilon, 1);
    EXPECT_EQ(parsed->sensitivity, 10);
    EXPECT_TRUE(parsed->dependency_paths.empty());
    EXPECT_EQ(json::to_string(*parsed), c.written);
  }
}

TEST(ParseMatchingNodeConfig, DeepExpressionsFailWithoutCrashing) {
  std::string deep;
  // Each round opens an object and an array and closes neither, giving 10000 open brackets. The
  // text could not parse at any depth; what matters is that the parser returns an error instead of
  // exhausting the stack.
  for (int i = 0; i < 5000; ++i) deep += R"({"and":[)";
  auto parsed = shared::parse_matching_node_config(node_with_config(R"({"query":)" + deep));
  ASSERT_FALSE(parsed.has_value());
  EXPECT_EQ(parsed.error().message, "Failed to deserialise Match node config");
}

TEST(MatchingQueryExpression, NamesItsTags) {
  // Reading the configuration type directly shows the detailed errors that
  // parse_matching_node_config hides behind its single message. Here `query` is the only member,
  // so the array form has one element.
  check_cases<MatchingComputeNodeConfig>({
      {R"({"query":"var"^})", "!invalid type: unit variant, expected newtype variant"},
      {R"({"query":"not"^})", "!unknown variant `not`, expected one of `or`, `==`, `and`, `var`"},
      {R"({"query":{"not"^:[]}})", "!unknown variant `not`, expected one of `or`, `==`, `and`, `var`"},
      {R"({"query":[^]})", "!expected value"},
      {R"({}^)", "!missing field `query`"},
      {R"([]^)", "!invalid length 0, expected struct MatchingComputeNodeConfig with 1 element"},
  });
}

TEST(PreviewComputationNode, ReadsWritesAndRefuses) {
  // 18446744073709551615 is 2^64 - 1, the largest u64, and must survive exactly; a detour through
  // a double would round it. A number with a fraction part is refused even when it is whole, as
  // 1.0 is.
  check_cases<PreviewComputationNode>({
      {R"({"dependency": "a", "quotaBytes": 1024})", R"({"dependency":"a","quotaBytes":1024})"},
      {R"(["a", 1024])", R"({"dependency":"a","quotaBytes":1024})"},
      {R"({"dependency":"a","quotaBytes":18446744073709551615})", "="},
      {R"({"dependency":"","quotaBytes":0})", "="},
      {R"({"dependency":"a","quotaBytes":-1^})", "!invalid value: integer `-1`, expected u64"},
      {R"({"dependency":"a","quotaBytes":1.5^})", "!invalid type: floating point `1.5`, expected u64"},
      {R"({"dependency":"a","quotaBytes":1.0^})", "!invalid type: floating point `1.0`, expected u64"},
      {R"({"dependency":"a"}^)", "!missing field `quotaBytes`"},
      {R"(["a"]^)", "!invalid length 1, expected struct PreviewComputationNode with 2 elements"},
      {R"(["a",1,2^])", "!trailing characters"},
      {R"({"dependency":"a","dependency"^:"a"})", "!duplicate field `dependency`"},
      {R"(true^)", "!invalid type: boolean `true`, expected struct PreviewComputationNode"},
  });
}

TEST(PostComputationNode, ReadsWritesAndRefuses) {
  const std::string post = R"({"specificationId":"s","dependency":"d","useMockBackend":true})";
  // All three members are required: a missing `useMockBackend` does not default to false, and null
  // does not count as false either. The unknown member "x" is dropped on writing.
  check_cases<PostComputationNode>({
      {post, "="},
      {R"(["s","d",true])", post},
      {R"({"useMockBackend":true,"dependency":"d","specificationId":"s","x":null})", post},
      {R"({"specificationId":"s","dependency":"d"}^)", "!missing field `useMockBackend`"},
      {R"({"specificationId":"s","dependency":"d","useMockBackend":null^})", "!invalid type: null, expected a boolean"},
      {R"(["s","d"]^)", "!invalid length 2, expected struct PostComputationNode with 3 elements"},
  });
}

}  // namespace
}  // namespace data_science_matching_preview_test
}  // namespace tamric::data_science
