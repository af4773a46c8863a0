// Creating an AB media room of format v5: the v2 creation under the v5
// names; the payload is marked "v5" and the flags are v5's column.
#pragma once

#include "ab_media/data_room/dcr.h"
#include "ab_media/v2/create_request.h"
#include "error.h"

namespace tamric::ab_media::v5 {

Result<AbMediaDcrInner> create_dcr(CreateAbMediaV5 request);

}  // namespace tamric::ab_media::v5
