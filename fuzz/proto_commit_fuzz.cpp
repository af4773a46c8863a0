// Decoding arbitrary bytes as a length-delimited ConfigurationCommit.
#include <cstddef>
#include <cstdint>

#include "proto/configuration_commit.h"
#include "proto_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tamric::proto::fuzz::check_decoder<tamric::proto::ConfigurationCommit>(data, size);
  return 0;
}
