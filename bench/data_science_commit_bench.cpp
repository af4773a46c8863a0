// Compiling one v7, v8, v9 or v16 commit against the context of a room with a history
// of 1, 100 and 1,000 commits. Every compile hashes the encoding of each earlier
// commit again, so the time grows with the history.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <variant>

#include "codec/hex.h"
#include "data_science/shared/history_pin.h"
#include "data_science/v7/data_room.h"
#include "data_science/v8/data_room.h"
#include "data_science/v9/data_room.h"
#include "data_science/v16/data_room.h"
#include "error.h"

namespace data_science_commit_bench {
namespace {

using namespace tamric;
using namespace tamric::data_science;

// Hex text: commits carry it as it stands, while the initial history pin is computed from the four
// bytes it decodes to.
const std::string kRoomId = "00112233";

// The types and compilers of one version.
struct V7 {
  using Node = NodeV6;
  using Add = AddComputationCommitV6;
  using Configuration = DataScienceDataRoomConfigurationV7;
  using Commit = DataScienceCommitV7;
  using Context = CommitCompileContextV7;
  static auto compile_configuration(Configuration c) { return v7::data_room::compile_configuration(std::move(c), true); }
  // The context is taken by value and moved on, so a caller that needs it again has to pass a
  // copy.
  static auto compile_commit(Commit c, Context context) { return v7::commit::compile(std::move(c), std::move(context)); }
};
// Same node and add-commit types as V7; the configuration, commit and context types are its own.
struct V8 {
  using Node = NodeV6;
  using Add = AddComputationCommitV6;
  using Configuration = DataScienceDataRoomConfigurationV8;
  using Commit = DataScienceCommitV8;
  using Context = CommitCompileContextV8;
  static auto compile_configuration(Configuration c) { return v8::data_room::compile_configuration(std::move(c), true); }
  static auto compile_commit(Commit c, Context context) { return v8::commit::compile(std::move(c), std::move(context)); }
};
struct V9 {
  using Node = NodeV9;
  using Add = AddComputationCommitV9;
  using Configuration = DataScienceDataRoomConfigurationV9;
  using Commit = DataScienceCommitV9;
  using Context = CommitCompileContextV9;
  static auto compile_configuration(Configuration c) { return v9::data_room::compile_configuration(std::move(c), true); }
  static auto compile_commit(Commit c, Context context) { return v9::commit::compile(std::move(c), std::move(context)); }
};
// Reuses the node and add-commit types of V9 under its own configuration, commit and context.
struct V16 {
  using Node = NodeV9;
  using Add = AddComputationCommitV9;
  using Configuration = DataScienceDataRoomConfigurationV16;
  using Commit = DataScienceCommitV16;
  using Context = CommitCompileContextV16;
  static auto compile_configuration(Configuration c) { return v16::data_room::compile_configuration(std::move(c), true); }
  static auto compile_commit(Commit c, Context context) { return v16::commit::compile(std::move(c), std::move(context)); }
};

// The small room the commits build on: one participant who owns the data, the raw leaf "data" and
// the specification "sql". The SQL node in commit() refers to the last two by these ids, so they
// have to change together.
template <typename V>
typename V::Configuration configuration() {
  typename V::Configuration c;
  c.id = "room";
  c.title = "Room";
  c.participants.push_back(Participant{"owner@example.com", {{DataOwnerPermission{"data"}}}});
  c.nodes.push_back(typename V::Node{"data", "Data", {LeafNodeV2{true, LeafNodeKindV2{RawLeafNode{}}}}});
  c.enclave_specifications.push_back({"sql", "AA==", 3});
  return c;
}

// A SQL node over the raw leaf for a new analyst: commits of one size, so
// that the time shows the history alone.
template <typename V>
typename V::Commit commit(int i, const typename V::Context& context) {
  // A pin ties a commit to the history before it. With an empty history it comes from the room id,
  // otherwise from the last entry of the context, so a commit fits only the context it was made
  // from.
  const auto pin = context.history.empty()
                       ? data_science::shared::initial_history_pin(*codec::hex_decode(kRoomId))
                       : context.history.back().history_pin;
  SqlComputationNode sql;
  sql.specification_id = "sql";
  sql.statement = "SELECT COUNT(*) FROM d";
  // "d" is the table name the statement selects from, and "data" is the id of the leaf behind it.
  sql.dependencies.push_back({"d", "data"});
  typename V::Commit out;
  out.id = "commit-" + std::to_string(i);
  out.name = "Commit " + std::to_string(i);
  out.enclave_data_room_id = kRoomId;
  // The commit holds its pin as hex text, so the pin is turned into bytes first and then encoded.
  out.history_pin = codec::hex_encode(data_science::shared::history_pin_bytes(pin));
  typename V::Add add;
  using Computation = std::variant_alternative_t<1, decltype(add.node.kind.value)>;
  add.node.id = "count-" + std::to_string(i);
  add.node.name = "Count";
  Computation computation;
  computation.kind.value = std::move(sql);
  add.node.kind.value = std::move(computation);
  add.analysts = {"analyst" + std::to_string(i) + "@example.com"};
  out.kind.value = std::move(add);
  return out;
}

template <typename V>
typename V::Context context_after(int commits) {
  auto room = V::compile_configuration(configuration<V>());
  if (!room.has_value()) panic(room.error().message);
  // Compiling the configuration yields a pair, and its second half is the context that commits
  // compile against.
  typename V::Context context = std::move(room->second);
  for (int i = 0; i < commits; ++i) {
    auto next = V::compile_commit(commit<V>(i, context), std::move(context));
    if (!next.has_value()) panic(next.error().message);
    // The old context was given up to the compile, so the returned one has to take its place
    // before the next round.
    context = std::move(next->context);
  }
  return context;
}

// Setup runs once, outside the loop: with an argument of 100, commits 0 to 99 are compiled first
// and "commit-100" is the one timed. Every iteration compiles that same commit against a new copy
// of the same context.
template <typename V>
void compile_commit_after_history(benchmark::State& state) {
  const int history = static_cast<int>(state.range(0));
  const typename V::Context context = context_after<V>(history);
  const typename V::Commit next = commit<V>(history, context);
  // Copying the context and freeing the one a compile returns are left out:
  // every history entry keeps its own participant index, so both grow with
  // the square of the history.
  for (auto _ : state) {
    state.PauseTiming();
    typename V::Context copy = context;
    state.ResumeTiming();
    // The only work on the clock. `next` is const and passed by value, so copying this one small
    // commit is timed too, but the context is moved in.
    auto out = V::compile_commit(next, std::move(copy));
    state.PauseTiming();
    if (!out.has_value()) panic(out.error().message);
    benchmark::DoNotOptimize(out->configuration_commit);
    // Overwriting the result with a failure destroys the returned context while the clock is
    // stopped. Left to the end of the iteration, that would happen after ResumeTiming and be
    // measured.
    out = fail("freed");
    state.ResumeTiming();
  }
}
void CompileV7CommitAfterHistory(benchmark::State& state) { compile_commit_after_history<V7>(state); }
void CompileV8CommitAfterHistory(benchmark::State& state) { compile_commit_after_history<V8>(state); }
BENCHMARK(CompileV7CommitAfterHistory)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
void CompileV9CommitAfterHistory(benchmark::State& state) { compile_commit_after_history<V9>(state); }
BENCHMARK(CompileV8CommitAfterHistory)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(CompileV9CommitAfterHistory)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
void CompileV16CommitAfterHistory(benchmark::State& state) { compile_commit_after_history<V16>(state); }
BENCHMARK(CompileV16CommitAfterHistory)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace data_science_commit_bench
