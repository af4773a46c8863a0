// Creating an AB media room of format v1: the v0 request and creation under
// the v1 names; the payload is marked "v1".
#pragma once

#include "ab_media/data_room/dcr.h"
#include "ab_media/v0/create_request.h"
#include "error.h"

namespace tamric::ab_media::v1 {

using CreateAbMediaV1 = v0::CreateAbMediaOf<1>;

Result<AbMediaDcrInner> create_dcr(CreateAbMediaV1 request);

}  // namespace tamric::ab_media::v1
