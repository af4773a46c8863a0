/*
 * Compiles through v4::compile_with_row with a copy of v4's row in which the validation builder
 * and the archive function are replaced. What row() leaves alone, such as the grants, follows v4,
 * so an edit to v4's row also changes v5 rooms.
 */
#include "ab_media/v5/compile.h"

#include "ab_media/v4/compile.h"
#include "validation/v10/mod.h"

namespace tamric::ab_media::v5 {

namespace {

v2::GraphTraits row() {
  v2::GraphTraits traits = v4::graph_traits();
  traits.build_validation_node = &validation::v10::build_validation_node;
  traits.media_package_archive = &media_package_archive;
  return traits;
}

}  // namespace

std::string_view media_package_archive() { return v4::media_package_archive(); }

Result<proto::DataRoom> compile(const AbMediaComputeV5& compute, feature::FeatureList features,
                                media_common::ConsumerRequirements /*consumes*/) {
  // Built on the first call and then reused; C++ makes this initialisation thread-safe.
  static const v2::GraphTraits kTraits = row();
  return v4::compile_with_row(compute, features, kTraits);
}

}  // namespace tamric::ab_media::v5
