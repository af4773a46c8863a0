#include "ab_media/v0/compile.h"

#include "ab_media/v0/participants.h"

namespace tamric::ab_media::v0 {

template <typename Compute>
Result<proto::DataRoom> compile_of(const Compute& compute, const feature::FeatureList& features,
                                   std::string_view package_archive) {
  AbMediaGraphBuilder<Compute> builder(compute, features);
  TRY(build_nodes(builder, package_archive));
  return close_data_room(builder);
}

template Result<proto::DataRoom> compile_of(const AbMediaComputeV0&, const feature::FeatureList&, std::string_view);
template Result<proto::DataRoom> compile_of(const AbMediaComputeV1&, const feature::FeatureList&, std::string_view);

Result<proto::DataRoom> compile(const AbMediaComputeV0& compute, feature::FeatureList features,
                                media_common::ConsumerRequirements /*consumes*/) {
  return compile_of(compute, features, media_package_archive());
}

}  // namespace tamric::ab_media::v0
