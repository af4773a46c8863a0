// Reading and writing a document of about 1 MB: typed records, the generic
// value, skipping, and the writer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../tests/cpp/json/demo_types.h"
#include "json/json.h"

namespace json_bench {
namespace {

using namespace tamric;
using tamric::json_demo::Settings;

std::vector<Settings> records() {
  std::vector<Settings> out;
  std::size_t size = 2;  // of json::to_string(out), counted as the records are added
  for (int i = 0; size < (1u << 20); ++i) {
    Settings s;
    s.name = "node \"" + std::to_string(i) + "\" with a longer name\n";
    if (i % 2 == 0) s.limit = -1000000LL * i;
    if (i % 3 == 0) s.comment = "comment \xc3\xa9\xe2\x82\xac " + std::to_string(i);
    s.drop_invalid_rows = i % 5 != 0;
    for (int d = 0; d < 4; ++d) {
      s.dependencies.push_back({"table_" + std::to_string(d), "node-" + std::to_string(i * 7 + d)});
    }
    s.color = static_cast<json_demo::Color>(i % 3);
    s.epsilon = 0.1f * static_cast<float>(i);
    if (i % 4 == 0) s.scale = 1.5e-7f * static_cast<float>(i);
    s.extra = json::Value(json::Array{json::Value(i), json::Value(0.25 * i), json::Value("x"), json::Value()});
    size += json::to_string(s).size() + (out.empty() ? 0 : 1);
    out.push_back(std::move(s));
  }
  return out;
}

const std::string& document() {
  static const std::string text = json::to_string(records());
  return text;
}

void BM_ReadTyped(benchmark::State& state) {
  const std::string& text = document();
  for (auto _ : state) benchmark::DoNotOptimize(json::from_str<std::vector<Settings>>(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadTyped);

void BM_ReadValue(benchmark::State& state) {
  const std::string& text = document();
  for (auto _ : state) benchmark::DoNotOptimize(json::parse_value(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadValue);

void BM_ReadFromValue(benchmark::State& state) {
  const std::string& text = document();
  json::Value v = *json::parse_value(text);
  for (auto _ : state) benchmark::DoNotOptimize(json::from_value<std::vector<Settings>>(v));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadFromValue);

void BM_Skip(benchmark::State& state) {
  std::string text = "{\"skip\":" + document() + "}";
  for (auto _ : state) benchmark::DoNotOptimize(json::from_str<json_demo::Empty>(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Skip);

void BM_WriteTyped(benchmark::State& state) {
  auto data = records();
  std::size_t bytes = json::to_string(data).size();
  for (auto _ : state) benchmark::DoNotOptimize(json::to_string(data));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WriteTyped);

void BM_WriteValue(benchmark::State& state) {
  json::Value v = *json::parse_value(document());
  std::size_t bytes = document().size();
  for (auto _ : state) benchmark::DoNotOptimize(json::to_string(v));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WriteValue);

// Linear time: a document ten times larger takes about ten times as long.
void BM_ReadTypedLarge(benchmark::State& state) {
  std::string text = "[";
  for (int i = 0; i < 10; ++i) {
    if (i > 0) text += ',';
    text += document().substr(1, document().size() - 2);
  }
  text += "]";
  for (auto _ : state) benchmark::DoNotOptimize(json::from_str<std::vector<Settings>>(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadTypedLarge);

}  // namespace
}  // namespace json_bench

// Worst cases, each at two sizes: twice the input should take about twice
// the time, so a quadratic path shows.
namespace json_bench {
namespace {

// Arrays nested to just under the limit, repeated side by side.
void BM_WorstNesting(benchmark::State& state) {
  const std::string one = std::string(json::kMaxDepth - 2, '[') + std::string(json::kMaxDepth - 2, ']');
  std::string text = "[";
  for (int64_t i = 0; i < state.range(0); ++i) text += (i > 0 ? "," : "") + one;
  text += "]";
  for (auto _ : state) benchmark::DoNotOptimize(json::parse_value(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_WorstNesting)->Arg(1000)->Arg(2000);

// A string made of nothing but escapes, read and written.
std::string escapes(int64_t count) {
  std::string text = "\"";
  for (int64_t i = 0; i < count; ++i) text += i % 2 == 0 ? "\\n" : "\\u0001";
  return text + "\"";
}
void BM_WorstEscapesRead(benchmark::State& state) {
  const std::string text = escapes(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(json::from_str<std::string>(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_WorstEscapesRead)->Arg(100000)->Arg(200000);
void BM_WorstEscapesWrite(benchmark::State& state) {
  const std::string value = *json::from_str<std::string>(escapes(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(json::to_string(value));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * value.size()));
}
BENCHMARK(BM_WorstEscapesWrite)->Arg(100000)->Arg(200000);

// A record with many members: every key is looked up, none is known.
void BM_WorstManyMembers(benchmark::State& state) {
  std::string text = "{";
  for (int64_t i = 0; i < state.range(0); ++i) {
    text += (i > 0 ? ",\"" : "\"") + std::to_string(i) + "\":" + std::to_string(i);
  }
  text += "}";
  for (auto _ : state) benchmark::DoNotOptimize(json::from_str<Settings>(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_WorstManyMembers)->Arg(50000)->Arg(100000);

// An object with many members read as a generic value and written back.
// (Read into a std::map, the map's own insertions dominate: n log n, and
// cache misses once its nodes outgrow the caches.)
void BM_WorstManyMembersGeneric(benchmark::State& state) {
  std::string text = "{";
  for (int64_t i = 0; i < state.range(0); ++i) {
    text += (i > 0 ? ",\"key " : "\"key ") + std::to_string(i * 7919 % state.range(0)) + "\":" + std::to_string(i);
  }
  text += "}";
  for (auto _ : state) benchmark::DoNotOptimize(json::to_string(*json::parse_value(text)));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_WorstManyMembersGeneric)->Arg(50000)->Arg(100000);

// A long array of small numbers, typed and generic.
void BM_WorstLongArray(benchmark::State& state) {
  std::string text = "[";
  for (int64_t i = 0; i < state.range(0); ++i) text += (i > 0 ? "," : "") + std::to_string(i % 1000);
  text += "]";
  for (auto _ : state) {
    benchmark::DoNotOptimize(json::from_str<std::vector<std::int64_t>>(text));
    benchmark::DoNotOptimize(json::parse_value(text));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_WorstLongArray)->Arg(200000)->Arg(400000);

}  // namespace
}  // namespace json_bench
