/*
 * Compiles a room from a row of traits in two steps: v2::build_graph fills a context made from the
 * compute and the features, then v0::close_data_room makes the room from that context. compile
 * runs this with v4's own row. Other versions copy graph_traits, replace fields and call
 * compile_with_row.
 */
#include "ab_media/v4/compile.h"

#include "ab_media/v0/participants.h"
#include "ab_media/v2/media_package.h"
#include "ab_media/v3/compile.h"
#include "validation/v9/mod.h"

namespace tamric::ab_media::v4 {

namespace {

constexpr v2::GraphTraits kTraits{
    .build_validation_node = &validation::v9::build_validation_node,
    .audiences_validation_config = &v3::audiences_validation_config,
    .grants = v2::GrantVersion::V4,
    .media_package_archive = &media_package_archive,
};

}  // namespace

std::string_view media_package_archive() { return v2::media_package_archive(); }

// Refers to a constant that lives for the whole run; a version that needs a variant changes its
// own copy.
const v2::GraphTraits& graph_traits() { return kTraits; }

Result<proto::DataRoom> compile_with_row(const media_common::ComputeMembers& compute,
                                         const feature::FeatureList& features, const v2::GraphTraits& row) {
  v2::AbMediaBuildContext<media_common::ComputeMembers> context(compute, features);
  // TRY returns a failed build's error from here, so close_data_room never sees a half-built
  // graph.
  TRY(v2::build_graph(context, row));
  return v0::close_data_room(context);
}

Result<proto::DataRoom> compile(const AbMediaComputeV4& compute, feature::FeatureList features,
                                media_common::ConsumerRequirements /*consumes*/) {
  return compile_with_row(compute, features, kTraits);
}

}  // namespace tamric::ab_media::v4
