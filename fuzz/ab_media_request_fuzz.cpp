// AB media requests from any input, split at the first line feed: the
// request text, then the identity bytes. Reading and compiling give a
// request or an error, never a crash; a request that fails to build fails
// the same whatever the identity holds; one that builds fails only with the
// identity decoder's message, or compiles into bytes that decode to the
// same case and identity and encode back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ab_media/data_room/request.h"
#include "driver/target.h"
#include "error.h"
#include "proto/codec.h"
#include "proto/gcg_request.h"
#include "proto/identity.h"

namespace ab_media_request_fuzz {

TAMRIC_FUZZ_TARGET(ab_media_request_fuzz) {
  using namespace tamric;
  using namespace tamric::ab_media;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\n');
  const std::string text(input.substr(0, split));
  const std::string_view identity = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

  auto compiled = data_room::compile_ab_media_request_serialized(text, identity);
  auto request = AbMediaRequest::from_json(text);
  if (!request.has_value()) {
    if (compiled.has_value() || compiled.error().message != request.error().display()) {
      panic("a request that does not read must fail with the reader's message");
    }
    return 0;
  }
  auto empty = data_room::decompile_ab_media_response_serialized(text, std::string_view("\x00", 1));
  if (empty.has_value() || empty.error().message != "gcg_response not set") panic("an empty answer was accepted");

  auto translated = data_room::compile_ab_media_request(*request);
  if (!translated.has_value()) {
    if (compiled.has_value() || compiled.error().message != translated.error().message) {
      panic("a request that does not build must fail with its own message, whatever the identity");
    }
    return 0;
  }
  auto user_auth = proto::decode_length_delimited<proto::UserAuth>(identity);
  if (!user_auth.has_value()) {
    if (compiled.has_value() || compiled.error().message != user_auth.error().text()) {
      panic("an identity that does not decode must fail with the decoder's message");
    }
    return 0;
  }
  if (!compiled.has_value()) panic("a request and identity that read did not compile: " + compiled.error().message);
  auto decoded = proto::decode_length_delimited<proto::GcgRequest>(*compiled);
  if (!decoded.has_value() || !decoded->gcg_request.has_value() || !decoded->user_auth.has_value()) {
    panic("a compiled request does not decode");
  }
  if (decoded->gcg_request->index() != translated->index()) panic("the compiled case changed");
  if (proto::encode_length_delimited(*decoded->user_auth) != proto::encode_length_delimited(*user_auth)) {
    panic("the identity changed on its way into the request");
  }
  if (proto::encode_length_delimited(*decoded) != *compiled) panic("a compiled request does not re-encode");
  return 0;
}

}  // namespace ab_media_request_fuzz
