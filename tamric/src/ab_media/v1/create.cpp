#include "ab_media/v1/create.h"

#include <utility>

#include "ab_media/v0/create.h"

namespace tamric::ab_media::v1 {

Result<AbMediaDcrInner> create_dcr(CreateAbMediaV1 request) { return v0::create_dcr_of(std::move(request)); }

}  // namespace tamric::ab_media::v1
