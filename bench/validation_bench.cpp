// Validation sub-graphs of many tables appended to one element list, at two
// sizes so that a quadratic path shows: every table looks up the shared nodes
// (and, with an environment per table, its own environment) among all the
// elements appended before it.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "proto/data_room.h"
#include "validation/shared/nodes.h"
#include "validation/v3/mod.h"
#include "validation/v8/mod.h"
#include "validation_config/validation_config.h"

namespace validation_bench {
namespace {

using namespace tamric;

validation_config::ValidationConfigV0 config() {
  validation_config::ValidationConfigV0 out;
  for (int c = 0; c < 2; ++c) {
    validation_config::ColumnValidationV0 column;
    column.name = "column_" + std::to_string(c);
    column.format_type = validation_config::FormatType::String;
    column.allow_null = c == 1;
    out.columns.push_back(column);
  }
  return out;
}

std::vector<std::string> table_ids(int tables) {
  std::vector<std::string> ids;
  ids.reserve(tables);
  for (int i = 0; i < tables; ++i) ids.push_back("table-" + std::to_string(i));
  return ids;
}

// An environment per table (validation version 8): each table asks whether
// its own environment exists, which it never does.
void BM_PerTableEnvironment(benchmark::State& state) {
  const auto ids = table_ids(static_cast<int>(state.range(0)));
  const auto layout = config();
  for (auto _ : state) {
    std::vector<proto::ConfigurationElement> elements;
    validation::shared::ElementIndex index;
    for (const std::string& id : ids) {
      auto status = validation::v8::build_validation_node({elements, index}, id, id, layout, "static", 1, "python",
                                                          2, true, false, false);
      if (!status) state.SkipWithError("build failed");
    }
    benchmark::DoNotOptimize(elements.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PerTableEnvironment)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The tables after as many other elements (the shared script and check
// nodes come after all of them), as in a room listing its computations first.
void BM_TablesAfterOtherNodes(benchmark::State& state) {
  const auto ids = table_ids(static_cast<int>(state.range(0)));
  const auto layout = config();
  for (auto _ : state) {
    std::vector<proto::ConfigurationElement> elements;
    validation::shared::ElementIndex index;
    for (const std::string& id : ids) elements.push_back(proto::ConfigurationElement{"query-" + id, std::nullopt});
    for (const std::string& id : ids) {
      auto status =
          validation::v3::build_validation_node({elements, index}, id, id + "_leaf", layout, "static", 1, "python", 2);
      if (!status) state.SkipWithError("build failed");
    }
    benchmark::DoNotOptimize(elements.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TablesAfterOtherNodes)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace validation_bench
