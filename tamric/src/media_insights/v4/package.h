// What the Python nodes of a v4 media insights room read besides their data:
// the archive of the media package and the node scripts, which open a Spark
// session and work on Parquet files. The configuration file is v3's.
#pragma once

#include <span>
#include <string_view>

#include "media_insights/v0/builder.h"

namespace tamric::media_insights::v4 {

// The gzip tar archive of the v4 package: the one data labs of v5 carry.
std::string_view media_package_archive();

// The script of every Python node of a v4 (and v5) room.
std::span<const v0::NodeScript> node_scripts();

}  // namespace tamric::media_insights::v4
