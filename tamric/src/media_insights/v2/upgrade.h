// The step from a v2 compute payload to v3.
#pragma once

#include "media_insights/v2/compute.h"
#include "media_insights/v3/compute.h"

namespace tamric::media_insights::v2 {

// Every member moves over unchanged, absent ones staying absent. Cannot fail.
v3::MediaInsightsComputeV3 upgrade(MediaInsightsComputeV2 compute);

}  // namespace tamric::media_insights::v2
