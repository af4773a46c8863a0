// The step from a v3 compute payload to v4.
#pragma once

#include "media_insights/v3/compute.h"
#include "media_insights/v4/compute.h"

namespace tamric::media_insights::v3 {

// Every member moves over unchanged, absent ones staying absent. Cannot fail.
v4::MediaInsightsComputeV4 upgrade(MediaInsightsComputeV3 compute);

}  // namespace tamric::media_insights::v3
