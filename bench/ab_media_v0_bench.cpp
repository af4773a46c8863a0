// Compiling a v0 (and a v2, v3, v4 and v7) AB media room with every feature on and 100
// participants per role: the document read, the compiler (about 60 Python
// nodes, each with its script and, in debug mode, two diagnostic copies) and
// the encoding of the room.
#include <benchmark/benchmark.h>

#include <string>

#include "ab_media/data_room/operations.h"

namespace ab_media_v0_bench {
namespace {

using namespace tamric;

std::string addresses(const std::string& role, int count) {
  std::string out = "[";
  for (int i = 0; i < count; ++i) out += (i ? ",\"" : "\"") + role + std::to_string(i) + "@example.com\"";
  return out + "]";
}

// `version` is the compute version: "v0", "v2", "v3", "v4" or "v7".
std::string room_text(int participants, const std::string& version = "v0") {
  const std::string spec = R"("attestationProtoBase64":"AA==","workerProtocol":1})";
  return R"({"v0":{"features":["ENABLE_LOOKALIKE_AUDIENCES","ENABLE_REMARKETING","ENABLE_RULE_BASED_AUDIENCES",)"
         R"("ENABLE_INSIGHTS","ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET","ENABLE_DEBUG_MODE",)"
         R"("ENABLE_MODEL_PERFORMANCE_EVALUATION","ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD","ENABLE_DATA_PARTNER",)"
         R"("ENABLE_HIDE_ABSOLUTE_AUDIENCE_SIZES",)"
         R"("ENABLE_DROP_INVALID_ROWS"],"consumes":{"optional":[],"required":null},"compute":{")" + version +
         R"(":{"id":"room","name":"Room",)"
         R"("mainPublisherEmail":"publisher0@example.com","mainAdvertiserEmail":"advertiser0@example.com",)"
         R"("publisherEmails":)" + addresses("publisher", participants) +
         R"(,"advertiserEmails":)" + addresses("advertiser", participants) +
         R"(,"observerEmails":)" + addresses("observer", participants) +
         R"(,"agencyEmails":)" + addresses("agency", participants) +
         R"(,"dataPartnerEmails":)" + addresses("partner", participants) +
         R"(,"matchingIdFormat":"EMAIL","hashMatchingIdWith":"SHA256_HEX",)"
         R"("modelEvaluation":{"preScopeMerge":["ROC_CURVE"],"postScopeMerge":["JACCARD"]},)"
         R"("authenticationRootCertificatePem":"pem","driverEnclaveSpecification":{"id":"driver",)" + spec +
         R"(,"pythonEnclaveSpecification":{"id":"python",)" + spec + "}}}}";
}

void compile_all_features(benchmark::State& state, const std::string& version) {
  const std::string text = room_text(static_cast<int>(state.range(0)), version);
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto room = ab_media::data_room::compile_ab_media_dcr_serialized(text);
    if (!room.has_value()) state.SkipWithError(room.error().message.c_str());
    bytes = room.has_value() ? room->size() : 0;
    benchmark::DoNotOptimize(room);
  }
  state.counters["room_bytes"] = static_cast<double>(bytes);
}

void BM_CompileAllFeatures(benchmark::State& state) { compile_all_features(state, "v0"); }
BENCHMARK(BM_CompileAllFeatures)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);

// The v2/v3 graph: every Python node in the room's environment; v2
// validates each table in an environment of its own.
void BM_CompileAllFeaturesV2(benchmark::State& state) { compile_all_features(state, "v2"); }
BENCHMARK(BM_CompileAllFeaturesV2)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_CompileAllFeaturesV3(benchmark::State& state) { compile_all_features(state, "v3"); }
BENCHMARK(BM_CompileAllFeaturesV3)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);

// v4 to v6 share one instantiation of the graph over the payload's members.
void BM_CompileAllFeaturesV4(benchmark::State& state) { compile_all_features(state, "v4"); }
BENCHMARK(BM_CompileAllFeaturesV4)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);

// v7: the same graph with its scripts and the larger package archive it
// carries (the data lab v11 one).
void BM_CompileAllFeaturesV7(benchmark::State& state) { compile_all_features(state, "v7"); }
BENCHMARK(BM_CompileAllFeaturesV7)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ab_media_v0_bench
