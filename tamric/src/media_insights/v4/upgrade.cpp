/*
 * Moves the v4 payload into the ComputeMembers base that the v5 aggregate wraps.
 */
#include "media_insights/v4/upgrade.h"

#include <utility>

namespace tamric::media_insights::v4 {

v5::MediaInsightsComputeV5 upgrade(MediaInsightsComputeV4 compute) {
  return v5::MediaInsightsComputeV5{std::move(compute)};
}

}  // namespace tamric::media_insights::v4
