// Media insights requests from any text: reading and compiling give a
// request or an error, never a crash; a request that translates compiles
// with an identity into bytes that decode to the same case; any request
// that reads is refused an empty answer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "driver/target.h"
#include "error.h"
#include "media_insights/data_room/request.h"
#include "proto/gcg_request.h"

namespace media_insights_request_fuzz {

TAMRIC_FUZZ_TARGET(media_insights_request_fuzz) {
  using namespace tamric;
  using namespace tamric::media_insights;
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto request = MediaInsightsRequest::from_json(text);
  const std::string identity("\x04\x0a\x02\x0a\x00", 5);
  auto bytes = data_room::compile_media_insights_request_serialized(text, identity);
  if (!request.has_value()) {
    if (bytes.has_value()) panic("a request that does not read compiled");
    return 0;
  }
  auto translated = data_room::compile_media_insights_request(*request);
  if (translated.has_value() != bytes.has_value()) panic("translation and compilation disagree");
  if (bytes.has_value()) {
    auto decoded = proto::decode_length_delimited<proto::GcgRequest>(*bytes);
    if (!decoded.has_value() || !decoded->gcg_request.has_value() || !decoded->user_auth.has_value()) {
      panic("a compiled request does not decode");
    }
    if (decoded->gcg_request->index() != translated->index()) panic("the compiled case changed");
    if (proto::encode_length_delimited(*decoded) != *bytes) panic("a compiled request does not re-encode");
  }
  auto empty = data_room::decompile_media_insights_response_serialized(text, std::string_view("\x00", 1));
  if (empty.has_value() || empty.error().message != "gcg_response not set") panic("an empty answer was accepted");
  return 0;
}

}  // namespace media_insights_request_fuzz
