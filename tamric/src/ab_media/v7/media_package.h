// The media support package that v7 AB media rooms carry.
#pragma once

#include <string_view>

namespace tamric::ab_media::v7 {

// The gzip tar archive (top directory "pv_media_dcr/") that every Python node
// of a v7 room unpacks: the package of data lab v11 and v12 rooms, which also
// holds every module of the v2 AB media package. The two families carry one
// archive, named here by the data lab's archive name (no family includes
// another's headers).
std::string_view media_package_archive();

}  // namespace tamric::ab_media::v7
