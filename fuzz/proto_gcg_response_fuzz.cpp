// Decoding arbitrary bytes as a length-delimited GcgResponse.
#include <cstddef>
#include <cstdint>

#include "proto/gcg_response.h"
#include "proto_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tamric::proto::fuzz::check_decoder<tamric::proto::GcgResponse>(data, size);
  return 0;
}
