#include "lookalike_media/v3/compute/v3/compile.h"

#include "lookalike_media/v3/compute/v1/compile.h"
#include "lookalike_media/v3/compute/v2/compile.h"

namespace tamric::lookalike_media::v3::compute::v3 {

// Compute v2 with its own archive and the two insights scripts that add
// noise to the published counts instead of rounding them.
const v1::VersionTraits& traits() {
  static const v1::VersionTraits kTraits = [] {
    v1::VersionTraits traits = v2::traits();
    traits.archive = "lookalike_media_v3_compute_v3";
    traits.consentless_overlap_insights_script = "lookalike_media/v3/compute/v3/consentless_overlap_insights.py";
    traits.modelled_audience_insights_script = "lookalike_media/v3/compute/v3/modelled_audience_insights.py";
    return traits;
  }();
  return kTraits;
}

Result<proto::DataRoom> compile(const LookalikeMediaDcrComputeV3& compute, const std::vector<std::string>& features,
                                const feature::Requirements& requirements) {
  (void)requirements;
  return v1::compile_room(compute, features, traits());
}

}  // namespace tamric::lookalike_media::v3::compute::v3
