/*
 * Passes the request to the shared room creation with dropping of invalid rows switched off.
 */
#include "ab_media/v1/create.h"

#include <utility>

#include "ab_media/create_room.h"

namespace tamric::ab_media::v1 {

Result<AbMediaDcrInner> create_dcr(CreateAbMediaV1 request) { return create_room<1>(std::move(request), false); }

}  // namespace tamric::ab_media::v1
