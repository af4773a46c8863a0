// Lookalike media requests from any text: a request or an error; a request
// compiles into a driver request (or a hexadecimal or room failure) that
// decodes and encodes back to the same bytes; the identity never changes a
// failure of the request.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "driver/target.h"
#include "error.h"
#include "lookalike_media/compiler/request.h"
#include "proto/codec.h"
#include "proto/gcg_request.h"

namespace lookalike_media_request_fuzz {

namespace {

using namespace tamric;
using namespace tamric::lookalike_media;
namespace lm = tamric::lookalike_media::compiler;

const std::string kEmptyAuth("\x00", 1);

}  // namespace

TAMRIC_FUZZ_TARGET(lookalike_media_request_fuzz) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto compiled = lm::compile_lookalike_media_request_serialized(text, kEmptyAuth);
  auto request = LookalikeMediaRequest::from_json(text);
  if (!request.has_value()) {
    if (compiled.has_value() || compiled.error().message != request.error().display()) {
      panic("a request that does not read must fail with the reader's message");
    }
    return 0;
  }
  auto translated = lm::compile_lookalike_media_request(*request);
  if (translated.has_value() != compiled.has_value()) panic("the two compile paths disagree");
  if (!compiled.has_value()) {
    if (compiled.error().message != translated.error().message) panic("the two compile paths fail differently");
    auto without_identity = lm::compile_lookalike_media_request_serialized(text, "");
    if (without_identity.has_value() || without_identity.error().message != compiled.error().message) {
      panic("the identity was looked at before the request failed");
    }
    return 0;
  }
  auto decoded = proto::decode_length_delimited<proto::GcgRequest>(*compiled);
  if (!decoded.has_value()) panic("the driver request does not decode: " + decoded.error().text());
  if (proto::encode_length_delimited(*decoded) != *compiled) panic("the driver request does not re-encode");
  return 0;
}

}  // namespace lookalike_media_request_fuzz
