// Compiling a v0 (and a v1, v2 and v5) media insights room with every feature
// on and 100 participants per role: the document read, the compiler, and the
// encoding of the room (about 1.2 MB, most of it the 400 permission lists).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "media_insights/data_room/operations.h"
#include "media_insights/v0/compile.h"
#include "proto/codec.h"

namespace media_insights_v0_bench {
namespace {

using namespace tamric;
using namespace tamric::media_insights;

std::string addresses(const std::string& role, int count) {
  std::string out = "[";
  for (int i = 0; i < count; ++i) out += (i ? ",\"" : "\"") + role + std::to_string(i) + "@example.com\"";
  return out + "]";
}

// v2 rooms also have the data partners and the audience download, v5 rooms
// exclusion targeting too.
std::string room_text(int participants, const std::string& version = "v0") {
  const std::string spec = R"("attestationProtoBase64":"AA==","workerProtocol":1})";
  const bool v2 = version == "v2" || version == "v5";
  return R"({"v0":{"features":["ENABLE_LOOKALIKE","ENABLE_RETARGETING","ENABLE_INSIGHTS",)"
         R"("ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET","ENABLE_DEBUG_MODE","ENABLE_MODEL_PERFORMANCE_EVALUATION",)" +
         std::string(v2 ? R"("ENABLE_DATA_PARTNER","ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD",)" : "") +
         std::string(version == "v5" ? R"("ENABLE_EXCLUSION_TARGETING",)" : "") +
         R"("HIDE_ABSOLUTE_VALUES_FROM_INSIGHTS"],)"
         R"("consumes":{"optional":[],"required":null},"compute":{")" + version + R"(":{"id":"room","name":"Room",)"
         R"("mainPublisherEmail":"publisher0@example.com","mainAdvertiserEmail":"advertiser0@example.com",)"
         R"("publisherEmails":)" + addresses("publisher", participants) +
         R"(,"advertiserEmails":)" + addresses("advertiser", participants) +
         R"(,"observerEmails":)" + addresses("observer", participants) +
         R"(,"agencyEmails":)" + addresses("agency", participants) +
         (v2 ? R"(,"dataPartnerEmails":)" + addresses("partner", participants) : std::string()) +
         R"(,"matchingIdFormat":"EMAIL","hashMatchingIdWith":"SHA256_HEX",)"
         R"("modelEvaluation":{"preScopeMerge":["ROC_CURVE"],"postScopeMerge":["JACCARD"]},)"
         R"("authenticationRootCertificatePem":"pem","driverEnclaveSpecification":{"id":"driver",)" + spec +
         R"(,"pythonEnclaveSpecification":{"id":"python",)" + spec + "}}}}";
}

void BM_CompileSerialized(benchmark::State& state) {
  const std::string text = room_text(static_cast<int>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto room = data_room::compile_media_insights_dcr_serialized(text);
    if (!room.has_value()) state.SkipWithError(room.error().message.c_str());
    bytes = room.has_value() ? room->size() : 0;
    benchmark::DoNotOptimize(room);
  }
  state.counters["room_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CompileSerialized)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);

// The same room as a v1 room: the v0 graph with v1's files.
void BM_CompileSerializedV1(benchmark::State& state) {
  const std::string text = room_text(static_cast<int>(state.range(0)), "v1");
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto room = data_room::compile_media_insights_dcr_serialized(text);
    if (!room.has_value()) state.SkipWithError(room.error().message.c_str());
    bytes = room.has_value() ? room->size() : 0;
    benchmark::DoNotOptimize(room);
  }
  state.counters["room_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CompileSerializedV1)->Arg(100)->Unit(benchmark::kMillisecond);

// A v2 room: the graph with the advertiser's download, five roles.
void BM_CompileSerializedV2(benchmark::State& state) {
  const std::string text = room_text(static_cast<int>(state.range(0)), "v2");
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto room = data_room::compile_media_insights_dcr_serialized(text);
    if (!room.has_value()) state.SkipWithError(room.error().message.c_str());
    bytes = room.has_value() ? room->size() : 0;
    benchmark::DoNotOptimize(room);
  }
  state.counters["room_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CompileSerializedV2)->Arg(100)->Unit(benchmark::kMillisecond);

// A v5 room: the latest graph, with the Parquet validation, 19 Python nodes
// and the model-quality participant.
void BM_CompileSerializedV5(benchmark::State& state) {
  const std::string text = room_text(static_cast<int>(state.range(0)), "v5");
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto room = data_room::compile_media_insights_dcr_serialized(text);
    if (!room.has_value()) state.SkipWithError(room.error().message.c_str());
    bytes = room.has_value() ? room->size() : 0;
    benchmark::DoNotOptimize(room);
  }
  state.counters["room_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CompileSerializedV5)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);

// The compiler alone, on a payload already read.
void BM_Compile(benchmark::State& state) {
  auto room = MediaInsightsDcr::from_json(room_text(static_cast<int>(state.range(0))));
  if (!room.has_value()) {
    state.SkipWithError(room.error().message.c_str());
    return;
  }
  const auto& inner = room->inner();
  const auto& compute = std::get<MediaInsightsComputeV0>(inner.compute.known->value);
  for (auto _ : state) {
    auto compiled = v0::compile(compute, inner.features, inner.consumes);
    benchmark::DoNotOptimize(compiled);
  }
}
BENCHMARK(BM_Compile)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace media_insights_v0_bench
