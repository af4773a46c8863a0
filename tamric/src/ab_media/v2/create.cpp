/*
 * Creates rooms of versions 2 to 7 through one template, which hands the request and its
 * row-dropping switch to the shared creation.
 */
#include "ab_media/v2/create.h"

#include <utility>

#include "ab_media/create_room.h"

namespace tamric::ab_media::v2 {

template <std::size_t V>
Result<AbMediaDcrInner> create_dcr_of(CreateAbMediaOf<V> request) {
  // Read before the request is moved, since the order in which a call's arguments are evaluated is
  // not fixed.
  const bool drop_invalid_rows = request.enable_drop_invalid_rows;
  return create_room<V>(std::move(request), drop_invalid_rows);
}

template Result<AbMediaDcrInner> create_dcr_of(CreateAbMediaOf<2>);
template Result<AbMediaDcrInner> create_dcr_of(CreateAbMediaOf<3>);
template Result<AbMediaDcrInner> create_dcr_of(CreateAbMediaOf<4>);
template Result<AbMediaDcrInner> create_dcr_of(CreateAbMediaOf<5>);
template Result<AbMediaDcrInner> create_dcr_of(CreateAbMediaOf<6>);
template Result<AbMediaDcrInner> create_dcr_of(CreateAbMediaOf<7>);

Result<AbMediaDcrInner> create_dcr(CreateAbMediaV2 request) { return create_dcr_of(std::move(request)); }

}  // namespace tamric::ab_media::v2
