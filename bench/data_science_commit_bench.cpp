// Compiling one v7 commit against the context of a room with a history of 1,
// 100 and 1,000 commits. Every compile hashes the encoding of each earlier
// commit again, so the time grows with the history.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>

#include "codec/hex.h"
#include "data_science/shared/history_pin.h"
#include "data_science/v7/data_room.h"
#include "error.h"

namespace data_science_commit_bench {
namespace {

using namespace tamric;
using namespace tamric::data_science;

const std::string kRoomId = "00112233";

DataScienceDataRoomConfigurationV7 configuration() {
  DataScienceDataRoomConfigurationV7 c;
  c.id = "room";
  c.title = "Room";
  c.participants.push_back(Participant{"owner@example.com", {{DataOwnerPermission{"data"}}}});
  c.nodes.push_back(NodeV6{"data", "Data", {LeafNodeV2{true, LeafNodeKindV2{RawLeafNode{}}}}});
  c.enclave_specifications.push_back({"sql", "AA==", 3});
  return c;
}

// A SQL node over the raw leaf for a new analyst: commits of one size, so
// that the time shows the history alone.
DataScienceCommitV7 commit(int i, const CommitCompileContextV7& context) {
  const auto pin = context.history.empty()
                       ? data_science::shared::initial_history_pin(*codec::hex_decode(kRoomId))
                       : context.history.back().history_pin;
  SqlComputationNode sql;
  sql.specification_id = "sql";
  sql.statement = "SELECT COUNT(*) FROM d";
  sql.dependencies.push_back({"d", "data"});
  DataScienceCommitV7 out;
  out.id = "commit-" + std::to_string(i);
  out.name = "Commit " + std::to_string(i);
  out.enclave_data_room_id = kRoomId;
  out.history_pin = codec::hex_encode(data_science::shared::history_pin_bytes(pin));
  AddComputationCommitV6 add;
  add.node = NodeV6{"count-" + std::to_string(i), "Count", {ComputationNodeV6{ComputationNodeKindV6{sql}}}};
  add.analysts = {"analyst" + std::to_string(i) + "@example.com"};
  out.kind.value = std::move(add);
  return out;
}

CommitCompileContextV7 context_after(int commits) {
  auto room = v7::data_room::compile_configuration(configuration(), true);
  if (!room.has_value()) panic(room.error().message);
  CommitCompileContextV7 context = std::move(room->second);
  for (int i = 0; i < commits; ++i) {
    auto next = v7::commit::compile(commit(i, context), std::move(context));
    if (!next.has_value()) panic(next.error().message);
    context = std::move(next->context);
  }
  return context;
}

void CompileV7CommitAfterHistory(benchmark::State& state) {
  const int history = static_cast<int>(state.range(0));
  const CommitCompileContextV7 context = context_after(history);
  const DataScienceCommitV7 next = commit(history, context);
  // Copying the context and freeing the one a compile returns are left out:
  // every history entry keeps its own participant index, so both grow with
  // the square of the history.
  for (auto _ : state) {
    state.PauseTiming();
    CommitCompileContextV7 copy = context;
    state.ResumeTiming();
    auto out = v7::commit::compile(next, std::move(copy));
    state.PauseTiming();
    if (!out.has_value()) panic(out.error().message);
    benchmark::DoNotOptimize(out->configuration_commit);
    out = fail("freed");
    state.ResumeTiming();
  }
}
BENCHMARK(CompileV7CommitAfterHistory)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace data_science_commit_bench
