/*
 * Compiles rooms in three steps: create the build context over the payload and features, run the
 * version's graph builder on it, and close the room from what the context gathered. v2 supplies
 * its part as a table of traits, which its builder hands to the shared graph code.
 */
#include "ab_media/v2/compile.h"

#include <optional>

#include "ab_media/v0/participants.h"
#include "ab_media/v2/graph.h"
#include "ab_media/v2/media_package.h"
#include "media_common/layouts.h"
#include "media_common/node_names.h"
#include "validation/v8/mod.h"

namespace tamric::ab_media::v2 {

template <typename Compute>
Result<proto::DataRoom> compile_with(const Compute& compute, const feature::FeatureList& features,
                                     std::type_identity_t<GraphBuilder<Compute>> build_nodes) {
  // The context borrows compute and features, so both must outlive it; it lives only for this
  // call.
  AbMediaBuildContext<Compute> context(compute, features);
  TRY(build_nodes(context));
  return v0::close_data_room(context);
}

template Result<proto::DataRoom> compile_with(const AbMediaComputeV2&, const feature::FeatureList&,
                                              GraphBuilder<AbMediaComputeV2>);
template Result<proto::DataRoom> compile_with(const AbMediaComputeV3&, const feature::FeatureList&,
                                              GraphBuilder<AbMediaComputeV3>);

namespace {

// Keyed, as v3's.
validation_config::ValidationConfigV0 audiences_validation_config(validation_config::FormatType format) {
  return media_common::audiences_validation_config(format, std::nullopt, true);
}

// The choices v2 makes within the shared graph: validation v8, its audiences configuration, its
// grant rows and its archive. The script set is left at the default of GraphTraits.
constexpr GraphTraits kTraits{
    .build_validation_node = &validation::v8::build_validation_node,
    .audiences_validation_config = &audiences_validation_config,
    .grants = GrantVersion::V2,
    .media_package_archive = &media_package_archive,
};

}  // namespace

std::string validation_report_node_id(std::string_view dataset) {
  return media_common::validation_report_node_id(dataset);
}

Status build_nodes(AbMediaBuildContext<AbMediaComputeV2>& context) { return build_graph(context, kTraits); }

Result<proto::DataRoom> compile(const AbMediaComputeV2& compute, feature::FeatureList features,
                                media_common::ConsumerRequirements /*consumes*/) {
  return compile_with(compute, features, &build_nodes);
}

}  // namespace tamric::ab_media::v2
