// Decoding arbitrary bytes as a length-delimited AttestationSpecification.
#include <cstddef>
#include <cstdint>

#include "proto/attestation_specification.h"
#include "proto_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tamric::proto::fuzz::check_decoder<tamric::proto::AttestationSpecification>(data, size);
  return 0;
}
