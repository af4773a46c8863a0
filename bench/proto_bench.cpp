// Encoding, decoding and printing a data room of 1,000 compute nodes (with
// their permissions and an attestation specification), as a room compiler
// returns it and a verifier reads it back (and shows it when they differ).
#include <benchmark/benchmark.h>

#include <string>

#include "proto/data_room.h"
#include "proto/text_form.h"

namespace {

using namespace tamric::proto;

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
    if (i % 4 == 0) {
      node.node = ComputeNodeLeaf{true};
      user.permissions.push_back(Permission::leaf_crud(id));
    } else {
      ComputeNodeBranch branch;
      branch.config = std::string(180, static_cast<char>(i));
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

}  // namespace
