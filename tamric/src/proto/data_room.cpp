// The codec of DataRoom, compiled here once for every unit that
// encodes, decodes or compares it.
#include "proto/data_room.h"

namespace tamric::proto {

TAMRIC_PROTO_COMPILE(DataRoom);

}  // namespace tamric::proto
