// Creating an AB media room of format v6: the v2 creation under the v6
// names; the payload is marked "v6" and the flags are v6's column.
#pragma once

#include "ab_media/data_room/dcr.h"
#include "ab_media/v2/create_request.h"
#include "error.h"

namespace tamric::ab_media::v6 {

Result<AbMediaDcrInner> create_dcr(CreateAbMediaV6 request);

}  // namespace tamric::ab_media::v6
