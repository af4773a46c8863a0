// Decoding arbitrary bytes as a length-delimited UserAuth, the identity that
// callers hand in.
#include <cstddef>
#include <cstdint>

#include "proto/identity.h"
#include "proto_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tamric::proto::fuzz::check_decoder<tamric::proto::UserAuth>(data, size);
  return 0;
}
