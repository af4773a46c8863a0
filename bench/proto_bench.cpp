// Encoding, decoding and printing a data room of 1,000 compute nodes (with
// their permissions and an attestation specification), as a room compiler
// returns it and a verifier reads it back (and shows it when they differ).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "proto/data_room.h"
#include "proto/text_form.h"

namespace tamric::proto {

// Worst-case shapes of the generic codec: a chain of messages nested as deep
// as decoding allows, and a long run of numbers (read packed as well).
struct BenchNest {
  std::string label;
  std::vector<BenchNest> child;
};
struct BenchNumbers {
  std::vector<std::uint64_t> numbers;
};

template <>
inline constexpr auto schema<BenchNest> = message_schema<BenchNest>(
    "BenchNest", text(1, "label", &BenchNest::label), message(2, "child", &BenchNest::child));
// The field number 1 is also written by hand in BM_DecodePackedNumbers, as part of the tag byte
// 0x0a. Changing the number here means changing that byte too.
template <>
inline constexpr auto schema<BenchNumbers> =
    message_schema<BenchNumbers>("BenchNumbers", uint64(1, "numbers", &BenchNumbers::numbers));

}  // namespace tamric::proto

namespace proto_bench {
namespace {

using namespace tamric::proto;

// Builds the same room on every call: one specification, 1000 compute nodes and one user, 1002
// elements in that order. The user's permissions are collected inside the node loop, so the user
// element can only be added after it.
DataRoom large_room() {
  DataRoom room;
  room.id = "room-0123456789abcdef";
  room.name = "Benchmark room";
  room.description = "A data room with one thousand compute nodes";
  room.governance_protocol.emplace().policy.emplace(StaticDataRoomPolicy{});
  auto& elements = room.initial_configuration.emplace().elements;
  AttestationSpecificationIntelDcap dcap;
  dcap.mrenclave = std::string(32, '\x5a');
  dcap.dcap_root_ca_der = std::string(600, '\x30');
  ConfigurationElement spec;
  spec.id = "attestation_specification-python";
  spec.element = AttestationSpecification{dcap};
  elements.push_back(spec);
  UserPermission user;
  user.email = "analyst@example.com";
  user.authentication_method_id = "authentication_method";
  for (int i = 0; i < 1000; ++i) {
    std::string id = "node-" + std::to_string(i);
    ConfigurationElement el;
    el.id = id;
    ComputeNode node;
    node.node_name = "computation " + std::to_string(i);
    // Every fourth node is a leaf. That gives 250 leaves with one permission each and 750 branches
    // with two, so the user ends up with 1750 permissions.
    if (i % 4 == 0) {
      node.node = ComputeNodeLeaf{true};
      user.permissions.push_back(Permission::leaf_crud(id));
    } else {
      ComputeNodeBranch branch;
      // The cast keeps the low eight bits, so the fill byte repeats every 256 nodes: nodes 1 and
      // 257 both hold 180 bytes of value 1. The printed form thus meets unprintable bytes as well
      // as letters.
      branch.config = std::string(180, static_cast<char>(i));
      // Node 0 is a leaf, so i - 1 is never negative here and both names refer to earlier nodes.
      // Node 7 depends on node-6 and node-3; nodes 1 and 2 name the same dependency twice.
      branch.dependencies = {"node-" + std::to_string(i - 1), "node-" + std::to_string(i / 2)};
      branch.protocol.emplace().version = 3;
      branch.attestation_specification_id = spec.id;
      node.node = branch;
      user.permissions.push_back(Permission::execute_compute(id));
      user.permissions.push_back(Permission::retrieve_compute_result(id));
    }
    el.element = node;
    elements.push_back(el);
  }
  ConfigurationElement user_element;
  user_element.id = "user-analyst";
  user_element.element = user;
  elements.push_back(user_element);
  return room;
}

void BM_EncodeDataRoom(benchmark::State& state) {
  DataRoom room = large_room();
  // Encoded once before the loop, so that finding the size is not timed.
  std::size_t size = encode_length_delimited(room).size();
  for (auto _ : state) benchmark::DoNotOptimize(encode_length_delimited(room));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
  state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_EncodeDataRoom);

void BM_DecodeDataRoom(benchmark::State& state) {
  std::string bytes = encode_length_delimited(large_room());
  for (auto _ : state) benchmark::DoNotOptimize(decode_length_delimited<DataRoom>(bytes));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeDataRoom);

void BM_CompareDataRooms(benchmark::State& state) {
  DataRoom a = large_room();
  // An equal copy is the slow case, as no difference lets the comparison stop early. Throughput is
  // counted in encoded bytes, so the figure can be set beside those of encoding and decoding.
  DataRoom b = a;
  std::size_t size = encode_length_delimited(a).size();
  for (auto _ : state) benchmark::DoNotOptimize(a == b);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_CompareDataRooms);

// The text form is the size of the output, so bytes here are bytes written.
void BM_PrintDataRoom(benchmark::State& state) {
  const DataRoom room = large_room();
  const auto layout = state.range(0) == 0 ? Layout::SingleLine : Layout::MultiLine;
  std::size_t size = debug_text(room, layout).size();
  for (auto _ : state) benchmark::DoNotOptimize(debug_text(room, layout));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
  state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_PrintDataRoom)->Arg(0)->Arg(1);

// Worst cases, each at two sizes: twice the input should take about twice
// the time.

BenchNest nest(std::int64_t levels) {
  BenchNest top;
  BenchNest* at = &top;
  for (std::int64_t i = 0; i < levels; ++i) {
    at->label = "level " + std::to_string(i);
    // The last level gets no child, so levels counts the top message too: 3 gives levels 0, 1 and
    // 2. An extra message would go past the depth asked for, which matters at kRecursionLimit. The
    // pointer stays valid because each vector receives a single element and never grows again.
    if (i + 1 < levels) at = &at->child.emplace_back();
  }
  return top;
}

void BM_EncodeDeepNesting(benchmark::State& state) {
  const BenchNest top = nest(state.range(0));
  std::size_t size = encode_length_delimited(top).size();
  for (auto _ : state) benchmark::DoNotOptimize(encode_length_delimited(top));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_EncodeDeepNesting)->Arg(kRecursionLimit / 2)->Arg(kRecursionLimit);

void BM_DecodeDeepNesting(benchmark::State& state) {
  const std::string bytes = encode_length_delimited(nest(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(decode_length_delimited<BenchNest>(bytes));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeDeepNesting)->Arg(kRecursionLimit / 2)->Arg(kRecursionLimit);

UserPermission many_permissions(std::int64_t count) {
  UserPermission user;
  user.email = "analyst@example.com";
  for (std::int64_t i = 0; i < count; ++i) {
    user.permissions.push_back(Permission::execute_compute("node-" + std::to_string(i)));
  }
  return user;
}

void BM_EncodeLongList(benchmark::State& state) {
  const UserPermission user = many_permissions(state.range(0));
  std::size_t size = encode_length_delimited(user).size();
  for (auto _ : state) benchmark::DoNotOptimize(encode_length_delimited(user));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_EncodeLongList)->Arg(50'000)->Arg(100'000);

void BM_DecodeLongList(benchmark::State& state) {
  const std::string bytes = encode_length_delimited(many_permissions(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(decode_length_delimited<UserPermission>(bytes));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeLongList)->Arg(50'000)->Arg(100'000);

// One packed run of numbers of one to ten bytes each.
void BM_DecodePackedNumbers(benchmark::State& state) {
  std::string body;
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    char varint[10];
    // The shift cycles through 0, 7 and so on up to 63 to vary the encoded length. The cast comes
    // first so that high bits simply drop off an unsigned value. 8 << 56 takes nine bytes; 9 << 63
    // keeps only its lowest bit, as 2^63, and takes all ten.
    std::uint64_t value = static_cast<std::uint64_t>(i) << (i % 10 * 7);
    body.append(varint, write_varint(varint, value));
  }
  // The tag is the field number times eight plus wire type 2, length-delimited: 1 * 8 + 2 = 0x0a.
  // The body is built first because its length has to be written before it.
  std::string bytes = "\x0a";
  char length[10];
  bytes.append(length, write_varint(length, body.size()));
  bytes += body;
  // Plain decode, since these bytes start with the field's tag and carry no length prefix for the
  // whole message.
  for (auto _ : state) benchmark::DoNotOptimize(decode<BenchNumbers>(bytes));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodePackedNumbers)->Arg(100'000)->Arg(200'000);

}  // namespace
}  // namespace proto_bench
