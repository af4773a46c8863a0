// Creating an AB media room of format v3: the v2 creation under the v3
// names; the payload is marked "v3" and the flags are v3's column.
#pragma once

#include "ab_media/data_room/dcr.h"
#include "ab_media/v2/create_request.h"
#include "error.h"

namespace tamric::ab_media::v3 {

Result<AbMediaDcrInner> create_dcr(CreateAbMediaV3 request);

}  // namespace tamric::ab_media::v3
