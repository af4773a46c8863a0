/*
 * Compiles v1 rooms by passing the payload, the features and the archive taken from v0 to v0's
 * compiler; the consumer requirements are not used.
 */
#include "ab_media/v1/compile.h"

#include "ab_media/v0/compile.h"

namespace tamric::ab_media::v1 {

std::string_view media_package_archive() { return v0::media_package_archive(); }

Result<proto::DataRoom> compile(const AbMediaComputeV1& compute, feature::FeatureList features,
                                media_common::ConsumerRequirements /*consumes*/) {
  return v0::compile_of(compute, features, media_package_archive());
}

}  // namespace tamric::ab_media::v1
