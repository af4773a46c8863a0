/*
 * Rewraps a v3 payload as v4 by moving its shared members across.
 */
#include "media_insights/v3/upgrade.h"

#include <utility>

namespace tamric::media_insights::v3 {

v4::MediaInsightsComputeV4 upgrade(MediaInsightsComputeV3 compute) {
  return v4::MediaInsightsComputeV4{std::move(compute)};
}

}  // namespace tamric::media_insights::v3
