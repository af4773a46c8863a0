// Decoding arbitrary bytes as a length-delimited AttestationSpecification.
#include <cstddef>
#include <cstdint>

#include "driver/target.h"
#include "proto/attestation_specification.h"
#include "proto_fuzz.h"

namespace proto_attestation_fuzz {

TAMRIC_FUZZ_TARGET(proto_attestation_fuzz) {
  tamric::proto::fuzz::check_decoder<tamric::proto::AttestationSpecification>(data, size);
  return 0;
}

}  // namespace proto_attestation_fuzz
