// The step from a v4 compute payload to v5.
#pragma once

#include "media_insights/v4/compute.h"
#include "media_insights/v5/compute.h"

namespace tamric::media_insights::v4 {

// Every member moves over unchanged, absent ones staying absent. Cannot fail.
v5::MediaInsightsComputeV5 upgrade(MediaInsightsComputeV4 compute);

}  // namespace tamric::media_insights::v4
