// The codec of GcgRequest, compiled here once for every unit that
// encodes, decodes or compares it.
#include "proto/gcg_request.h"

namespace tamric::proto {

TAMRIC_PROTO_COMPILE(GcgRequest);

}  // namespace tamric::proto
