#include "ab_media/v2/compile.h"

#include "ab_media/v0/participants.h"

namespace tamric::ab_media::v2 {

template <typename Compute>
Result<proto::DataRoom> compile_with(const Compute& compute, const feature::FeatureList& features,
                                     std::type_identity_t<GraphBuilder<Compute>> build_nodes) {
  AbMediaBuildContext<Compute> context(compute, features);
  TRY(build_nodes(context));
  return v0::close_data_room(context);
}

template Result<proto::DataRoom> compile_with(const AbMediaComputeV2&, const feature::FeatureList&,
                                              GraphBuilder<AbMediaComputeV2>);
template Result<proto::DataRoom> compile_with(const AbMediaComputeV3&, const feature::FeatureList&,
                                              GraphBuilder<AbMediaComputeV3>);

}  // namespace tamric::ab_media::v2
