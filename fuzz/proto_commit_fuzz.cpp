// Decoding arbitrary bytes as a length-delimited ConfigurationCommit.
#include <cstddef>
#include <cstdint>

#include "driver/target.h"
#include "proto/configuration_commit.h"
#include "proto_fuzz.h"

namespace proto_commit_fuzz {

TAMRIC_FUZZ_TARGET(proto_commit_fuzz) {
  tamric::proto::fuzz::check_decoder<tamric::proto::ConfigurationCommit>(data, size);
  return 0;
}

}  // namespace proto_commit_fuzz
