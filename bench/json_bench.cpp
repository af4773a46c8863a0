// Reading and writing a document of about 1 MB: typed records, the generic
// value, skipping, and the writer.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "../tests/cpp/json/demo_types.h"
#include "json/json.h"

namespace {

using namespace tamric;
using tamric::json_demo::Settings;

std::vector<Settings> records() {
  std::vector<Settings> out;
  std::string text;
  for (int i = 0; json::to_string(out).size() < (1u << 20); ++i) {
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
