// Lookalike media driver answers from any bytes: the first byte picks the
// request kind, the rest is the answer. Reading gives a result or an error,
// never a crash; a result is one JSON object keyed by the request's tag.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "driver/target.h"
#include "error.h"
#include "json/json.h"
#include "lookalike_media/compiler/request.h"

namespace lookalike_media_response_fuzz {

namespace {

using namespace tamric;
using namespace tamric::lookalike_media;
namespace lm = tamric::lookalike_media::compiler;

// One request of each answer shape, room publication and retrieval included.
const std::array<std::string_view, 7> kRequests = {
    R"({"publishDataRoom":{"dataRoom":{"v3":{"features":[],"consumes":{"optional":[],"required":[]},)"
    R"("compute":null}},"showOrganizationLogo":true,"requirePassword":false}})",
    R"({"retrieveDataRoom":{"dataRoomIdHex":"01"}})",
    R"({"publishSegmentsDataset":["01","02","03","04"]})",
    R"({"unpublishActivatedAudiencesConfig":["01"]})",
    R"({"retrievePublishedDatasets":["01"]})",
    R"({"getLookalikeAudience":["01","02",["A",3]]})",
    R"({"retrieveModelQualityReport":["01","02"]})",
};

}  // namespace

TAMRIC_FUZZ_TARGET(lookalike_media_response_fuzz) {
  if (size == 0) return 0;
  const std::string_view request = kRequests[data[0] % kRequests.size()];
  const std::string_view response(reinterpret_cast<const char*>(data + 1), size - 1);
  auto result = lm::decompile_lookalike_media_response_serialized(std::string(request), response);
  if (!result.has_value()) return 0;
  auto value = json::parse_value(*result);
  if (!value.has_value() || !value->is_object() || value->as_object().size() != 1) {
    panic("a result is not one JSON object with one member: " + *result);
  }
  return 0;
}

}  // namespace lookalike_media_response_fuzz
