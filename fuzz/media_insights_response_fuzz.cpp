// Driver answers from any bytes, read for a media insights request kind
// picked by the first byte: a JSON result or an error, never a crash; a
// result is one object whose only key is the request's tag.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/target.h"
#include "media_insights/data_room/request.h"
#include "media_response_fuzz.h"

namespace media_insights_response_fuzz {

TAMRIC_FUZZ_TARGET(media_insights_response_fuzz) {
  using namespace tamric;
  // One readable request per tag, found by trying each member set's array form.
  static const std::vector<std::string> requests = fuzz::sample_requests<media_insights::MediaInsightsRequest>({
      R"(["01"])", R"(["01","02"])", R"(["01","02","03","04"])", R"(["01","02",["a","b",1]])",
      R"([{"v0":{"features":[],"consumes":{"optional":[],"required":null},"compute":null}},true,false])"});
  fuzz::check_response(requests, data, size, media_insights::data_room::decompile_media_insights_response_serialized);
  return 0;
}

}  // namespace media_insights_response_fuzz
