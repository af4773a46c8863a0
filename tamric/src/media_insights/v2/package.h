// What the Python nodes of a v2 media insights room read besides their data:
// v1's configuration file, the v2 archive of the media package and the node
// scripts.
#pragma once

#include <span>
#include <string_view>

#include "media_insights/v0/builder.h"

namespace tamric::media_insights::v2 {

// The gzip tar archive of the v2 package, the same bytes in every v2 room.
std::string_view media_package_archive();

// The script of every Python node: v1's, but "get_audience_user_list",
// which asks for published audiences only, and the advertiser's
// "get_audience_user_list_for_advertiser".
std::span<const v0::NodeScript> node_scripts();

}  // namespace tamric::media_insights::v2
