/*
 * Moves the request into v2::create_dcr_of and returns its result or error unchanged.
 */
#include "ab_media/v5/create.h"

#include <utility>

#include "ab_media/v2/create.h"

namespace tamric::ab_media::v5 {

Result<AbMediaDcrInner> create_dcr(CreateAbMediaV5 request) { return v2::create_dcr_of(std::move(request)); }

}  // namespace tamric::ab_media::v5
