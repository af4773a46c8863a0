// The audience walks on 10,000 audiences: a chain (one path, as deep as the
// list is long) and a lattice of diamonds (exponentially many paths, each
// audience walked once), plus reading the audience texts.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ab_media/audience/dependencies.h"
#include "ab_media/audience/parameter_payloads.h"
#include "json/json.h"

namespace audience_bench {
namespace {

using namespace tamric::ab_media::audience;

constexpr int kAudiences = 10000;

Audience rule_based(std::string id, std::string source, std::vector<std::string> combine = {}) {
  Audience::RuleBased r{std::move(id), std::move(source), std::nullopt, std::nullopt, std::nullopt};
  if (!combine.empty()) {
    r.combine.emplace();
    for (auto& ref : combine) r.combine->push_back({AudienceCombinatorOperator::Intersect, std::move(ref), std::nullopt});
  }
  return {std::move(r)};
}

// c0 -> c1 -> ... -> a lookalike on an advertiser seed.
std::vector<Audience> chain() {
  std::vector<Audience> list;
  for (int i = 0; i + 2 < kAudiences; ++i) list.push_back(rule_based("c" + std::to_string(i), "c" + std::to_string(i + 1)));
  list.push_back({Audience::Lookalike{"c" + std::to_string(kAudiences - 2), "seed", 100, std::nullopt, std::nullopt}});
  list.push_back({Audience::Advertiser{"seed", "type", std::nullopt, std::nullopt}});
  return list;
}

// x0 on a0 combined with b0, a_i and b_i on x_{i+1}, ..., ending in a
// lookalike on an advertiser seed.
std::vector<Audience> lattice() {
  std::vector<Audience> list;
  const int diamonds = (kAudiences - 2) / 3;
  for (int i = 0; i < diamonds; ++i) {
    const std::string k = std::to_string(i);
    const std::string next = "x" + std::to_string(i + 1);
    list.push_back(rule_based("x" + k, "a" + k, {"b" + k}));
    list.push_back(rule_based("a" + k, next));
    list.push_back(rule_based("b" + k, next));
  }
  list.push_back({Audience::Lookalike{"x" + std::to_string(diamonds), "seed", 100, std::nullopt, std::nullopt}});
  list.push_back({Audience::Advertiser{"seed", "type", std::nullopt, std::nullopt}});
  return list;
}

template <std::vector<Audience> (*Make)(), const char* Target>
void BM_Dependencies(benchmark::State& state) {
  auto list = Make();
  for (auto _ : state) benchmark::DoNotOptimize(get_audience_dependencies(Target, list, {}));
}

template <std::vector<Audience> (*Make)(), const char* Target>
void BM_ParameterPayloads(benchmark::State& state) {
  auto list = Make();
  for (auto _ : state) benchmark::DoNotOptimize(get_parameter_payloads(Target, list));
}

constexpr char kChainTarget[] = "c0";
constexpr char kLatticeTarget[] = "x0";

BENCHMARK(BM_Dependencies<chain, kChainTarget>)->Name("BM_Dependencies/chain");
BENCHMARK(BM_Dependencies<lattice, kLatticeTarget>)->Name("BM_Dependencies/lattice");
BENCHMARK(BM_ParameterPayloads<chain, kChainTarget>)->Name("BM_ParameterPayloads/chain");
BENCHMARK(BM_ParameterPayloads<lattice, kLatticeTarget>)->Name("BM_ParameterPayloads/lattice");

// What the Python functions do first: read each audience text.
void BM_ReadAudiences(benchmark::State& state) {
  std::vector<std::string> texts;
  for (const auto& audience : lattice()) texts.push_back(audience.to_json());
  for (auto _ : state) {
    for (const auto& text : texts) benchmark::DoNotOptimize(tamric::json::from_str<Audience>(text));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * texts.size()));
}
BENCHMARK(BM_ReadAudiences);

}  // namespace
}  // namespace audience_bench
