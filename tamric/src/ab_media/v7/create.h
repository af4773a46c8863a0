// Creating an AB media room of format v7: the v2 creation under the v7
// names; the payload is marked "v7" and the flags are v7's column.
#pragma once

#include "ab_media/data_room/dcr.h"
#include "ab_media/v2/create_request.h"
#include "error.h"

namespace tamric::ab_media::v7 {

Result<AbMediaDcrInner> create_dcr(CreateAbMediaV7 request);

}  // namespace tamric::ab_media::v7
