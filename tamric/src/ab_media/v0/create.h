// Creating an AB media room of format v0 from its creation request.
#pragma once

#include "ab_media/data_room/dcr.h"
#include "ab_media/v0/create_request.h"
#include "error.h"

namespace tamric::ab_media::v0 {

// The switches become feature flags, what the room needs from a data lab its
// consumed requirements, the rest the compute payload of the request's
// version. Checks nothing beyond the reader. Fails only where the
// matching-id format flag does.
Result<AbMediaDcrInner> create_dcr(CreateAbMediaV0 request);

}  // namespace tamric::ab_media::v0
