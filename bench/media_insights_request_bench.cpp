// Reading back a retrieved v0 media insights room with every feature on:
// the request read, the answer decoded, the stored room read, recompiled and
// compared, and the result written. Also the compilation of a small request.
#include <benchmark/benchmark.h>

#include <string>

#include "media_insights/data_room/operations.h"
#include "media_insights/data_room/request.h"
#include "proto/codec.h"
#include "proto/gcg_response.h"

namespace media_insights_request_bench {
namespace {

using namespace tamric;
using namespace tamric::media_insights;

std::string addresses(const std::string& role, int count) {
  std::string out = "[";
  for (int i = 0; i < count; ++i) out += (i ? ",\"" : "\"") + role + std::to_string(i) + "@example.com\"";
  return out + "]";
}

// `participants` should be at least 1, since the main publisher and advertiser are number 0 of
// their lists. `spec` holds the end of a specification object with its closing brace, so each use
// writes the opening brace and the id first. The last four braces close the inner v0, "compute",
// the outer v0 and the document.
std::string room_text(int participants) {
  const std::string spec = R"("attestationProtoBase64":"AA==","workerProtocol":1})";
  return R"({"v0":{"features":["ENABLE_LOOKALIKE","ENABLE_RETARGETING","ENABLE_INSIGHTS",)"
         R"("ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET","ENABLE_DEBUG_MODE","ENABLE_MODEL_PERFORMANCE_EVALUATION"],)"
         R"("consumes":{"optional":[],"required":null},"compute":{"v0":{"id":"room","name":"Room",)"
         R"("mainPublisherEmail":"publisher0@example.com","mainAdvertiserEmail":"advertiser0@example.com",)"
         R"("publisherEmails":)" + addresses("publisher", participants) +
         R"(,"advertiserEmails":)" + addresses("advertiser", participants) +
         R"(,"observerEmails":)" + addresses("observer", participants) +
         R"(,"agencyEmails":)" + addresses("agency", participants) +
         R"(,"matchingIdFormat":"EMAIL","hashMatchingIdWith":"SHA256_HEX",)"
         R"("modelEvaluation":{"preScopeMerge":["ROC_CURVE"],"postScopeMerge":["JACCARD"]},)"
         R"("authenticationRootCertificatePem":"pem","driverEnclaveSpecification":{"id":"driver",)" + spec +
         R"(,"pythonEnclaveSpecification":{"id":"python",)" + spec + "}}}}";
}

// Setup plays the server's part: it compiles the room, stores it next to its source text and
// encodes both as a retrieval answer. The loop then times only the reading back of that answer.
void BM_DecompileRetrievedRoom(benchmark::State& state) {
  const std::string text = room_text(static_cast<int>(state.range(0)));
  auto room = MediaInsightsDcr::from_json(text);
  // A text that can't be read becomes a failed compile result, so one check below covers both
  // cases.
  auto compiled = room.has_value() ? data_room::compile_dcr(*room) : Result<proto::DataRoom>(fail("unread"));
  if (!compiled.has_value()) {
    state.SkipWithError(compiled.error().message.c_str());
    return;
  }
  proto::RetrieveDataRoomResponse retrieved;
  retrieved.data_room = std::move(*compiled);
  // This has to be the text the room was compiled from, because reading back recompiles it and
  // compares the outcome with the stored room.
  retrieved.high_level_representation = text;
  proto::GcgResponse response;
  // The alternative is chosen by its index, which has to agree with the "retrieveDataRoom" request
  // below.
  response.gcg_response = proto::GcgResponse::Response{std::in_place_index<proto::GcgResponse::RetrieveDataRoom>,
                                                       std::move(retrieved)};
  const std::string answer = proto::encode_length_delimited(response);
  const std::string request = R"({"retrieveDataRoom":{"dataRoomIdHex":"0a0b"}})";
  for (auto _ : state) {
    auto result = data_room::decompile_media_insights_response_serialized(request, answer);
    if (!result.has_value()) state.SkipWithError(result.error().message.c_str());
    benchmark::DoNotOptimize(result);
  }
  // Reported because the answer grows with the participants: the four address lists hold 4 entries
  // in all for argument 1 and 400 for argument 100.
  state.counters["answer_bytes"] = static_cast<double>(answer.size());
}
BENCHMARK(BM_DecompileRetrievedRoom)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);

// Both inputs are fixed and built before the loop, so this gives the cost of one small request
// without any room.
void BM_CompileAudienceRequest(benchmark::State& state) {
  const std::string request =
      R"({"getAudienceUserList":{"dataRoomIdHex":"0a0b0c0d","scopeIdHex":"01020304",)"
      R"("requestedAudience":{"audience_type":"lookalike","activation_type":"export","reach":22}}})";
  // One zero byte. The explicit length is needed, as a string made from the literal alone would
  // stop at the zero and be empty.
  const std::string identity("\x00", 1);
  for (auto _ : state) {
    auto bytes = data_room::compile_media_insights_request_serialized(request, identity);
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_CompileAudienceRequest);

}  // namespace
}  // namespace media_insights_request_bench
