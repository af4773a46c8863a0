// Reading and writing the node list of a large data science room (V9 nodes
// of every common kind, about 1 MB), and compiling v9 environment and
// scripting nodes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "data_science/node.h"
#include "data_science/v9/shared/node.h"
#include "json/json.h"

namespace data_science_node_bench {
namespace {

using namespace tamric;
using namespace tamric::data_science;

// Six columns let c % 2 and c % 3 give each pairing of nullable flag and data type once: column 4
// has true and type 1, column 5 false and type 2.
NodeV9 table_leaf(int i) {
  NodeV9 node;
  node.id = "table-" + std::to_string(i);
  node.name = "Table " + std::to_string(i);
  TableLeafNodeV2 table;
  for (int c = 0; c < 6; ++c) {
    TableLeafNodeColumnV2 column;
    column.name = "column_" + std::to_string(c);
    column.data_format = {c % 2 == 0, static_cast<ColumnDataType>(c % 3)};
    // With six columns c % 7 is c itself, so the format types used are 0 to 5.
    column.validation.format_type = static_cast<validation_config::FormatType>(c % 7);
    column.validation.allow_null = c % 2 == 0;
    table.columns.push_back(column);
  }
  table.validation_node.static_content_specification_id = "driver";
  table.validation_node.python_specification_id = "python";
  table.validation_node.validation.allow_empty = false;
  node.kind.value = LeafNodeV2{true, LeafNodeKindV2{table}};
  return node;
}

// The statement reads "table_<i>" with an underscore, and the dependency maps that name to the
// node id "table-<i>" with a hyphen.
NodeV9 sql(int i) {
  SqlComputationNode payload;
  payload.specification_id = "sql-worker";
  payload.statement = "SELECT a, COUNT(*) FROM table_" + std::to_string(i) + " GROUP BY a";
  payload.privacy_filter = SqlNodePrivacyFilter{10};
  payload.dependencies.push_back({"table_" + std::to_string(i), "table-" + std::to_string(i)});
  NodeV9 node;
  node.id = "sql-" + std::to_string(i);
  node.name = "Query " + std::to_string(i);
  node.kind.value = ComputationNodeV9{ComputationNodeKindV9{payload}};
  return node;
}

// Depends on the query of the same number, which in turn depends on the table of that number.
// "env" is the id that environment() gives its node.
NodeV9 scripting(int i) {
  ScriptingComputationNodeV9 payload;
  payload.static_content_specification_id = "driver";
  payload.scripting_specification_id = "python";
  payload.scripting_language.value = PythonOptions{"env"};
  payload.output = "/output";
  payload.main_script = {"main.py", "import pandas as pd\nprint(pd.read_csv('/input/a/dataset.csv'))\n"};
  payload.dependencies = {"sql-" + std::to_string(i)};
  payload.minimum_container_memory_size = 1u << 30;
  NodeV9 node;
  node.id = "script-" + std::to_string(i);
  node.name = "Script " + std::to_string(i);
  node.kind.value = ComputationNodeV9{ComputationNodeKindV9{payload}};
  return node;
}

// Built on the first call and kept for the rest of the run, so the benchmarks share one text.
const std::string& document() {
  static const std::string text = [] {
    std::vector<NodeV9> nodes;
    // Measuring the size serializes the whole list, so it is done only once per batch of 64
    // numbers, or 192 nodes. The inner loop advances `i`, and the text ends at 1 MiB or up to one
    // batch above it.
    for (int i = 0; json::to_string(nodes).size() < (1u << 20);) {
      for (int end = i + 64; i < end; ++i) {
        nodes.push_back(table_leaf(i));
        nodes.push_back(sql(i));
        nodes.push_back(scripting(i));
      }
    }
    return json::to_string(nodes);
  }();
  return text;
}

void ReadNodes(benchmark::State& state) {
  // Fetched before the loop, so building the document isn't timed.
  const std::string& text = document();
  for (auto _ : state) {
    auto nodes = json::from_str<std::vector<NodeV9>>(text);
    if (!nodes.has_value()) state.SkipWithError(nodes.error().display().c_str());
    benchmark::DoNotOptimize(nodes);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ReadNodes);

void WriteNodes(benchmark::State& state) {
  const auto nodes = *json::from_str<std::vector<NodeV9>>(document());
  for (auto _ : state) {
    std::string text = json::to_string(nodes);
    benchmark::DoNotOptimize(text);
  }
  // The rate uses the size of the shared document, as each written text is gone after its
  // iteration.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document().size()));
}
BENCHMARK(WriteNodes);

// The id "env" has to match the one in the PythonOptions of scripting(), or the script would name
// an environment that the node table lacks.
NodeV9 environment() {
  PythonEnvironmentComputationNode payload;
  payload.static_content_specification_id = "driver";
  payload.scripting_specification_id = "python";
  payload.requirements_txt_content = "pandas==2.1.4\nnumpy==1.26.2\n";
  EnvironmentComputationNode environment;
  environment.kind.value = payload;
  NodeV9 node;
  node.id = "env";
  node.name = "Environment";
  node.kind.value = ComputationNodeV9{ComputationNodeKindV9{environment}};
  return node;
}

// One v9 node (an environment, or a script in it over a table and a query)
// compiled into its elements.
void CompileV9Node(benchmark::State& state) {
  // The keys are the specification ids that the four nodes below name, so a new id in a node needs
  // an entry here.
  const v9::shared::WorkerProtocols protocols{{"driver", 1}, {"python", 2}, {"sql-worker", 3}};
  v9::shared::NodeTableV9 nodes;
  // The script needs the query, the query needs the table, and the script also names the
  // environment, so all four go in.
  for (const NodeV9& node : {table_leaf(0), sql(0), scripting(0), environment()}) nodes.insert_or_assign(node.id, node);
  // Argument 0 picks the environment and 1 the script. This is a reference into `nodes`, so that
  // entry has to stay in place during the loop.
  const NodeV9& compiled = nodes.at(state.range(0) == 0 ? "env" : "script-0");
  for (auto _ : state) {
    // New for each iteration, so elements don't pile up from one compile to the next; creating and
    // freeing them is part of the time.
    v9::shared::Elements elements;
    auto out = v9::shared::compile_node(compiled, elements, protocols, nodes, false);
    if (!out.has_value()) state.SkipWithError(out.error().message.c_str());
    benchmark::DoNotOptimize(elements);
  }
}
BENCHMARK(CompileV9Node)->ArgName("script")->Arg(0)->Arg(1);

}  // namespace
}  // namespace data_science_node_bench

