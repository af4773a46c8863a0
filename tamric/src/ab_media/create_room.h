// What creating an AB media room makes of a creation request, for every
// request version built: the feature flags (one table, a column per
// version), the consumed requirements and the compute payload of the
// request's version.
#pragma once

#include <cstddef>

#include "ab_media/data_room/dcr.h"
#include "ab_media/v0/create_request.h"
#include "error.h"

namespace tamric::ab_media {

// The request versions whose creation is built (v0 to v7).
inline constexpr std::size_t kCreatedVersionCount = 8;

// `drop_invalid_rows` is the switch of requests from v2 on (ignored before).
// Checks nothing beyond the reader; fails only where the matching-id format
// flag does.
template <std::size_t Version>
Result<AbMediaDcrInner> create_room(v0::CreateAbMediaMembers request, bool drop_invalid_rows);

extern template Result<AbMediaDcrInner> create_room<0>(v0::CreateAbMediaMembers, bool);
extern template Result<AbMediaDcrInner> create_room<1>(v0::CreateAbMediaMembers, bool);
extern template Result<AbMediaDcrInner> create_room<2>(v0::CreateAbMediaMembers, bool);
extern template Result<AbMediaDcrInner> create_room<3>(v0::CreateAbMediaMembers, bool);
extern template Result<AbMediaDcrInner> create_room<4>(v0::CreateAbMediaMembers, bool);
extern template Result<AbMediaDcrInner> create_room<5>(v0::CreateAbMediaMembers, bool);
extern template Result<AbMediaDcrInner> create_room<6>(v0::CreateAbMediaMembers, bool);
extern template Result<AbMediaDcrInner> create_room<7>(v0::CreateAbMediaMembers, bool);

}  // namespace tamric::ab_media
