/*
 * Rewraps a v2 payload as v3 by moving it into the new record.
 */
#include "media_insights/v2/upgrade.h"

#include <utility>

namespace tamric::media_insights::v2 {

v3::MediaInsightsComputeV3 upgrade(MediaInsightsComputeV2 compute) {
  return v3::MediaInsightsComputeV3{std::move(compute)};
}

}  // namespace tamric::media_insights::v2
