// Decoding arbitrary bytes as a length-delimited DataRoom.
#include <cstddef>
#include <cstdint>

#include "driver/target.h"
#include "proto/data_room.h"
#include "proto_fuzz.h"

namespace proto_data_room_fuzz {

TAMRIC_FUZZ_TARGET(proto_data_room_fuzz) {
  tamric::proto::fuzz::check_decoder<tamric::proto::DataRoom>(data, size);
  return 0;
}

}  // namespace proto_data_room_fuzz
