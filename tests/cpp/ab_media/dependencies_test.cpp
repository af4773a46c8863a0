// Audience dependencies, the lookalike question and the parameter payloads
// over small audience lists; long chains and diamond lattices end quickly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ab_media/audience/dependencies.h"
#include "ab_media/audience/parameter_payloads.h"
#include "ab_media/requested_audience_payload.h"
#include "json/json.h"

namespace tamric::ab_media::audience {
namespace ab_media_dependencies_test {
namespace {

Audience advertiser(const std::string& id) { return {Audience::Advertiser{id, "type", std::nullopt, std::nullopt}}; }

Audience lookalike(const std::string& id, const std::string& source) {
  return {Audience::Lookalike{id, source, 10, std::nullopt, std::nullopt}};
}

Audience rule_based(const std::string& id, const std::string& source, const std::vector<std::string>& combine = {},
                    bool with_combine = true) {
  Audience::RuleBased r{id, source, std::nullopt, std::nullopt, std::nullopt};
  if (with_combine && !combine.empty()) {
    r.combine.emplace();
    for (const auto& ref : combine) r.combine->push_back({AudienceCombinatorOperator::Union, ref, std::nullopt});
  }
  return {std::move(r)};
}

// The three operations as texts: the sorted ids, the truth value and the
// payload ids ("generate target: ids; lal target: ids"), or the failure.
std::string dependencies(const std::string& target, const std::vector<Audience>& list) {
  auto r = get_audience_dependencies(target, list, {});
  if (!r.has_value()) return r.error().message;
  std::string out;
  for (const auto& id : *r) out += (out.empty() ? "" : " ") + id;
  return "[" + out + "]";
}

std::string depends(const std::string& target, const std::vector<Audience>& list) {
  auto r = does_audience_depend_on_lookalike_audience(target, list);
  if (!r.has_value()) return r.error().message;
  return *r ? "true" : "false";
}

std::string payload_ids(const RequestedAudiencePayload& p) {
  std::string out = p.target_ref + ":";
  for (const auto& a : p.audiences) out += " " + a.id();
  return out;
}

std::string payloads(const std::string& target, const std::vector<Audience>& list) {
  auto r = get_parameter_payloads(target, list);
  if (!r.has_value()) return r.error().message;
  return "generate " + payload_ids(r->generate) + "; lal " + (r->lal ? payload_ids(*r->lal) : "null");
}

struct Case {
  std::string name;
  std::string target;
  std::vector<Audience> list;
  std::string dependencies;
  std::string depends;
  std::string payloads;
};

TEST(AudienceDependencies, Cases) {
  const std::string apu(kAllPublisherUsers);
  const Case cases[] = {
      {"advertiser target", "a", {advertiser("a"), advertiser("b")}, "[]", "false", "generate a: a; lal null"},
      {"rule-based on all publisher users", "r", {rule_based("r", apu)}, "[]", "false", "generate r: r; lal null"},
      {"lookalike target", "l", {lookalike("l", "s"), advertiser("s")}, "[s]", "true",
       "generate s: s; lal l: l"},
      {"rule-based on a lookalike", "r", {rule_based("r", "l"), lookalike("l", "s"), advertiser("s")}, "[l s]",
       "true", "generate s: s; lal r: l r"},
      // The seed is reached from the target without passing the lookalike.
      {"lookalike in combine", "r", {rule_based("r", "s", {"l"}), lookalike("l", "s"), advertiser("s")}, "[l s]",
       "true", "generate s: s; lal r: l r s"},
      {"target not in the list", "x", {advertiser("a")}, "Audience with id 'x' not found",
       "Audience with id 'x' not found", "Audience with id 'x' not found"},
      // Every reference a root reaches must resolve, needed or not.
      {"unrelated dangling reference", "a", {advertiser("a"), rule_based("r", "missing")},
       "Audience with id 'missing' not found", "Audience with id 'missing' not found",
       "Audience with id 'missing' not found"},
      {"dangling combine entry", "a", {advertiser("a"), rule_based("r", "a", {"gone"})},
       "Audience with id 'gone' not found", "Audience with id 'gone' not found",
       "Audience with id 'gone' not found"},
      {"target reached again", "A", {lookalike("A", "B"), rule_based("B", "A")},
       "Node with id 'A' cannot be referenced", "Node with id 'A' cannot be referenced",
       "Node with id 'A' cannot be referenced"},
      {"target all publisher users", apu, {advertiser("a")}, "[]",
       "Audience with id 'ALL_PUBLISHER_USERS' does not exist", "Audience with id 'ALL_PUBLISHER_USERS' not found"},
      {"all publisher users in the list", apu, {lookalike(apu, "s"), advertiser("s")}, "[]", "true",
       "generate s: s; lal ALL_PUBLISHER_USERS: ALL_PUBLISHER_USERS"},
      // A reference to all publisher users never counts, even when the list
      // holds an audience of that id.
      {"never a dependency", "r", {rule_based("r", apu), lookalike(apu, "s"), advertiser("s")}, "[]", "false",
       "generate r: r; lal null"},
      {"lookalike on all publisher users", "l", {lookalike("l", apu)}, "[]", "true",
       "Audience with id 'ALL_PUBLISHER_USERS' not found"},
      {"needing such a lookalike", "r", {rule_based("r", "l"), lookalike("l", apu)}, "[l]", "true",
       "Audience with id 'ALL_PUBLISHER_USERS' not found"},
      // The later definition of an id is walked, tested and copied.
      {"later duplicate wins", "x", {lookalike("x", "s"), advertiser("s"), advertiser("x")}, "[]", "false",
       "generate x: x; lal null"},
      {"later duplicate wins the other way", "x", {advertiser("x"), lookalike("x", "s"), advertiser("s")}, "[s]",
       "true", "generate s: s; lal x: x"},
      // The earlier definition still marks its source referenced: "y" is no
      // root, so its dangling reference is never met.
      {"earlier duplicate marks its source", "x",
       {rule_based("x", "y"), rule_based("y", "dangling"), advertiser("x")}, "[]", "false",
       "generate x: x; lal null"},
      // The first lookalike in ascending order of ids is taken.
      {"two lookalikes", "r",
       {rule_based("r", "l2", {"l1"}), lookalike("l1", "s1"), lookalike("l2", "s2"), advertiser("s1"),
        advertiser("s2")},
       "[l1 l2 s1 s2]", "true", "generate s1: s1; lal r: l1 l2 r s2"},
      // Roots in ascending order decide which dangling reference is reported.
      {"first root's failure", "a", {advertiser("a"), rule_based("c", "missing-c"), rule_based("b", "missing-b")},
       "Audience with id 'missing-b' not found", "Audience with id 'missing-b' not found",
       "Audience with id 'missing-b' not found"},
      // Ids compare byte by byte; a prefix comes first.
      {"payload order", "t", {rule_based("t", "a2", {"ab", "a10", "a"}), advertiser("a2"), advertiser("ab"),
                               advertiser("a10"), advertiser("a")},
       "[a a10 a2 ab]", "false", "generate t: a a10 a2 ab t; lal null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dependencies(c.target, c.list), c.dependencies);
    EXPECT_EQ(depends(c.target, c.list), c.depends);
    EXPECT_EQ(payloads(c.target, c.list), c.payloads);
  }
}

TEST(AudienceDependencies, CyclesEnd) {
  const std::string cannot_reference_r = "Node with id 'r' cannot be referenced";
  const Case cases[] = {
      // Met by the checking walk from the root "r", needed or not.
      {"combine names itself", "s", {rule_based("r", "s", {"r"}), advertiser("s")}, cannot_reference_r,
       cannot_reference_r, cannot_reference_r},
      // A cycle through sources that no root reaches, and the target does not.
      {"cycle off the target's way", "s", {advertiser("s"), rule_based("p", "q"), rule_based("q", "p")}, "[]",
       "false", "generate s: s; lal null"},
      // No root reaches the cycle ("x" is marked referenced by its earlier
      // definition), but the dependency walk from the target does.
      {"cycle met by the dependency walk", "t",
       {rule_based("z", "t"), advertiser("z"), rule_based("t", "a"), rule_based("a", "b"), rule_based("b", "a")},
       "Node with id 'a' cannot be referenced", "Node with id 'a' cannot be referenced",
       "Node with id 'a' cannot be referenced"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dependencies(c.target, c.list), c.dependencies);
    EXPECT_EQ(depends(c.target, c.list), c.depends);
    EXPECT_EQ(payloads(c.target, c.list), c.payloads);
  }
}

TEST(AudienceDependencies, StopSet) {
  const std::vector<Audience> list = {rule_based("r", "l", {"s"}), lookalike("l", "s"), advertiser("s")};
  auto r = get_audience_dependencies("r", list, AudienceIds{"l"});
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(*r, (AudienceIds{"s"}));
  // A target in the stop set is not walked at all.
  EXPECT_EQ(*get_audience_dependencies("r", list, AudienceIds{"r"}), AudienceIds{});
}

// Rule-based x0 on a0 combined with b0; a_i and b_i on x_{i+1}; x_n an
// advertiser: 2^n paths from x0 to x_n.
std::vector<Audience> diamonds(int n) {
  std::vector<Audience> list;
  for (int i = 0; i < n; ++i) {
    const std::string k = std::to_string(i);
    const std::string next = "x" + std::to_string(i + 1);
    list.push_back(rule_based("x" + k, "a" + k, {"b" + k}));
    list.push_back(rule_based("a" + k, next));
    list.push_back(rule_based("b" + k, next));
  }
  list.push_back(advertiser("x" + std::to_string(n)));
  return list;
}

TEST(AudienceDependencies, ChainOfDiamonds) {
  auto list = diamonds(64);
  auto r = get_audience_dependencies("x0", list, {});
  ASSERT_TRUE(r.has_value()) << r.error().message;
  EXPECT_EQ(r->size(), 192u);
  EXPECT_TRUE(r->contains("x64"));
  // A lookalike at the bottom splits the lattice in two payloads.
  list.back() = lookalike("x64", "seed");
  list.push_back(advertiser("seed"));
  auto p = get_parameter_payloads("x0", list);
  ASSERT_TRUE(p.has_value()) << p.error().message;
  EXPECT_EQ(payload_ids(p->generate), "seed: seed");
  EXPECT_EQ(p->lal->audiences.size(), 193u);
}

TEST(AudienceDependencies, LongChain) {
  constexpr int kLength = 100000;
  std::vector<Audience> list;
  for (int i = 0; i + 1 < kLength; ++i) list.push_back(rule_based("c" + std::to_string(i), "c" + std::to_string(i + 1)));
  list.push_back(lookalike("c" + std::to_string(kLength - 1), "seed"));
  list.push_back(advertiser("seed"));
  auto r = get_audience_dependencies("c0", list, {});
  ASSERT_TRUE(r.has_value()) << r.error().message;
  EXPECT_EQ(r->size(), static_cast<std::size_t>(kLength));
  EXPECT_EQ(*does_audience_depend_on_lookalike_audience("c0", list), true);
  auto p = get_parameter_payloads("c0", list);
  ASSERT_TRUE(p.has_value()) << p.error().message;
  EXPECT_EQ(p->lal->audiences.size(), static_cast<std::size_t>(kLength));
  // Closing the chain into a ring: the target is reached again at the end.
  list.back() = rule_based("seed", "c0");
  EXPECT_EQ(get_audience_dependencies("c0", list, {}).error().message, "Node with id 'c0' cannot be referenced");
}

TEST(ParameterPayloads, WrittenText) {
  auto list = json::from_str<std::vector<Audience>>(
      R"([{"kind":"rulebased","id":"r","source_ref":"l","combine":[{"operator":"union","source_ref":"s"}],)"
      R"("mutable":{"name":"R","status":"ready"}},)"
      R"({"kind":"lookalike","id":"l","source_ref":"s","reach":5,"exclude_seed_audience":true,)"
      R"("mutable":{"name":"L","status":"published"}},)"
      R"({"kind":"advertiser","id":"s","audience_type":"t","audience_size":3,"extra":1}])");
  ASSERT_TRUE(list.has_value()) << list.error().display();
  auto p = get_parameter_payloads("r", *list);
  ASSERT_TRUE(p.has_value());
  const std::string seed =
      R"({"kind":"advertiser","id":"s","audience_type":"t","audience_size":3,"mutable":null})";
  EXPECT_EQ(p->to_json(),
            R"({"generate":{"target_ref":"s","audiences":[)" + seed + R"(]},)"
            R"("lal":{"target_ref":"r","audiences":[)"
            R"({"kind":"lookalike","id":"l","source_ref":"s","reach":5,"exclude_seed_audience":true,"mutable":null},)"
            R"({"kind":"rulebased","id":"r","source_ref":"l","filters":null,)"
            R"("combine":[{"operator":"union","source_ref":"s","filters":null}],"mutable":null},)" +
                seed + "]}}");
  auto plain = get_parameter_payloads("s", *list);
  EXPECT_EQ(plain->to_json(), R"({"generate":{"target_ref":"s","audiences":[)" + seed + R"(]},"lal":null})");
}

TEST(RequestedAudiencePayload, Reading) {
  auto outcome = [](const std::string& text) {
    auto r = json::from_str<RequestedAudiencePayload>(text);
    return r.has_value() ? r->to_json() : "error: " + r.error().display();
  };
  const std::string audience = R"({"kind":"advertiser","id":"a","audience_type":"t"})";
  const std::string written =
      R"({"kind":"advertiser","id":"a","audience_type":"t","audience_size":null,"mutable":null})";
  const std::pair<std::string, std::string> cases[] = {
      {R"({"audiences":[)" + audience + R"(],"more":{"x":[]},"target_ref":"a"})",
       R"({"target_ref":"a","audiences":[)" + written + "]}"},
      {R"(["a",[]])", R"({"target_ref":"a","audiences":[]})"},
      {R"({"target_ref":"a"})", "error: missing field `audiences` at line 1 column 18"},
      {R"({})", "error: missing field `target_ref` at line 1 column 2"},
      {R"({"target_ref":"a","target_ref":"b","audiences":[]})", "error: duplicate field `target_ref` at line 1 column 30"},
      {R"(["a"])", "error: invalid length 1, expected struct RequestedAudiencePayload with 2 elements at line 1 column 5"},
      {R"(["a",[],1])", "error: trailing characters at line 1 column 9"},
      {"5", "error: invalid type: integer `5`, expected struct RequestedAudiencePayload at line 1 column 1"},
      {R"({"target_ref":"a","audiences":[{"kind":"advertiser"}]})",
       "error: missing field `id` at line 1 column 52"},
      {R"({"target_ref":"a","audiences":{}})", "error: invalid type: map, expected a sequence at line 1 column 30"},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(outcome(input), expected) << input;
  // Inside a larger document, at the reader's position.
  json::Reader reader(R"([{"target_ref":"a","audiences":[]}, 1])");
  ASSERT_EQ(reader.peek(), '[');
  ASSERT_TRUE(reader.begin_array());
  bool first = true;
  ASSERT_EQ(reader.next_element(first), 1);
  RequestedAudiencePayload payload;
  ASSERT_TRUE(RequestedAudiencePayload::from_json(reader, payload));
  EXPECT_EQ(payload.target_ref, "a");
}

}  // namespace
}  // namespace ab_media_dependencies_test
}  // namespace tamric::ab_media::audience
