/*
 * Compiles compute v2 rooms by handing payload and features to compute v1's room compiler, with a
 * row copied from v1's and one switch changed; compute v3's row is copied from this one.
 */
#include "lookalike_media/v3/compute/v2/compile.h"

#include "lookalike_media/v3/compute/v1/compile.h"

namespace tamric::lookalike_media::v3::compute::v2 {

// Compute v1's archive and scripts; the activation leaf is never limited.
const v1::VersionTraits& traits() {
  // Built on the first call and kept until exit, so the returned reference stays valid.
  static const v1::VersionTraits kTraits = [] {
    v1::VersionTraits traits = v1::traits();
    traits.rate_limits_activated_audiences = false;
    return traits;
  }();
  return kTraits;
}

Result<proto::DataRoom> compile(const LookalikeMediaDcrComputeV2& compute, const std::vector<std::string>& features,
                                const feature::Requirements& requirements) {
  (void)requirements;
  return v1::compile_room(compute, features, traits());
}

}  // namespace tamric::lookalike_media::v3::compute::v2
