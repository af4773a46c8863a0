// Creating AB media rooms of format v2 (and, through the same code, v3 to v7) from
// their creation requests: the v0 creation with the drop-invalid-rows
// switch, the flags of the version's column and "DROP_INVALID_ROWS" first
// among the optional requirements.
#pragma once

#include <cstddef>

#include "ab_media/data_room/dcr.h"
#include "ab_media/v2/create_request.h"
#include "error.h"

namespace tamric::ab_media::v2 {

template <std::size_t Version>
Result<AbMediaDcrInner> create_dcr_of(CreateAbMediaOf<Version> request);

extern template Result<AbMediaDcrInner> create_dcr_of(CreateAbMediaOf<2>);
extern template Result<AbMediaDcrInner> create_dcr_of(CreateAbMediaOf<3>);
extern template Result<AbMediaDcrInner> create_dcr_of(CreateAbMediaOf<4>);
extern template Result<AbMediaDcrInner> create_dcr_of(CreateAbMediaOf<5>);
extern template Result<AbMediaDcrInner> create_dcr_of(CreateAbMediaOf<6>);
extern template Result<AbMediaDcrInner> create_dcr_of(CreateAbMediaOf<7>);

Result<AbMediaDcrInner> create_dcr(CreateAbMediaV2 request);

}  // namespace tamric::ab_media::v2
