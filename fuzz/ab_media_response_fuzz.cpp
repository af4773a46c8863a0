// AB media driver answers from any bytes, read for a request kind picked by
// the first byte (every kind has a sample request, the room's publication
// and retrieval included): a JSON result or an error, never a crash; a
// result is one object whose only key is the request's tag.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ab_media/data_room/request.h"
#include "driver/target.h"
#include "media_response_fuzz.h"

namespace ab_media_response_fuzz {

namespace {

const std::string kAudience =
    R"({"target_ref":"a","audiences":[{"kind":"advertiser","id":"a","audience_type":"t"}]})";

}  // namespace

TAMRIC_FUZZ_TARGET(ab_media_response_fuzz) {
  using namespace tamric;
  // One readable request per tag, found by trying each member set's array form.
  static const std::vector<std::string> requests = fuzz::sample_requests<ab_media::AbMediaRequest>({
      R"(["01"])", R"(["01","02"])", R"(["01","02","03","04"])", R"(["01","02",)" + kAudience + "]",
      R"(["01","02",)" + kAudience + "," + kAudience + "]",
      R"([{"v0":{"features":[],"consumes":{"optional":[],"required":null},"compute":null}},true,false])"});
  fuzz::check_response(requests, data, size, ab_media::data_room::decompile_ab_media_response_serialized);
  return 0;
}

}  // namespace ab_media_response_fuzz
