// Decoding arbitrary bytes as a length-delimited DataRoom.
#include <cstddef>
#include <cstdint>

#include "proto/data_room.h"
#include "proto_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tamric::proto::fuzz::check_decoder<tamric::proto::DataRoom>(data, size);
  return 0;
}
