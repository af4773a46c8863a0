// The media support package that v2 and v3 AB media rooms carry.
#pragma once

#include <string_view>

namespace tamric::ab_media::v2 {

// The gzip tar archive of the package (top directory "pv_media_dcr/") that
// every Python node of a v2 or v3 room unpacks; v3 rooms carry the same bytes.
std::string_view media_package_archive();

}  // namespace tamric::ab_media::v2
