// The compiler of v5 media insights rooms: v4's, with the v5 package.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "error.h"
#include "media_insights/compatibility/consumer_requirements.h"
#include "media_insights/v5/compute.h"
#include "proto/data_room.h"

namespace tamric::media_insights::v5 {

Result<proto::DataRoom> compile(const MediaInsightsComputeV5& compute, const std::vector<std::string>& features,
                                const compatibility::ConsumerRequirements& consumes);

// The gzip tar archive of the v5 package: v4's modules with the v5 fixes.
std::string_view media_package_archive();

}  // namespace tamric::media_insights::v5
