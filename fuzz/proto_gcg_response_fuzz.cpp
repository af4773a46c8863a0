// Decoding arbitrary bytes as a length-delimited GcgResponse.
#include <cstddef>
#include <cstdint>

#include "driver/target.h"
#include "proto/gcg_response.h"
#include "proto_fuzz.h"

namespace proto_gcg_response_fuzz {

TAMRIC_FUZZ_TARGET(proto_gcg_response_fuzz) {
  tamric::proto::fuzz::check_decoder<tamric::proto::GcgResponse>(data, size);
  return 0;
}

}  // namespace proto_gcg_response_fuzz
