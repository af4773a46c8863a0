// Creating an AB media room of format v4: the v2 creation under the v4
// names; the payload is marked "v4" and the flags are v4's column.
#pragma once

#include "ab_media/data_room/dcr.h"
#include "ab_media/v2/create_request.h"
#include "error.h"

namespace tamric::ab_media::v4 {

Result<AbMediaDcrInner> create_dcr(CreateAbMediaV4 request);

}  // namespace tamric::ab_media::v4
