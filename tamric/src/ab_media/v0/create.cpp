/*
 * Creates a v0 room by moving the request into the shared `create_room<0>`.
 */
#include "ab_media/v0/create.h"

#include <utility>

#include "ab_media/create_room.h"

namespace tamric::ab_media::v0 {

Result<AbMediaDcrInner> create_dcr(CreateAbMediaV0 request) { return create_room<0>(std::move(request), false); }

}  // namespace tamric::ab_media::v0
