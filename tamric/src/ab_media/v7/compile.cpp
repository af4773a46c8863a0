/*
 * Compiles through v4::compile_with_row with a copy of v4's row in which the validation builder,
 * the archive function and the script set are replaced.
 */
#include "ab_media/v7/compile.h"

#include "ab_media/v4/compile.h"
#include "ab_media/v7/media_package.h"
#include "validation/v12/mod.h"

namespace tamric::ab_media::v7 {

namespace {

// The copy starts from v4's row, so v5's replacements don't reach v7, while the grants stay at
// GrantVersion::V4.
v2::GraphTraits row() {
  v2::GraphTraits traits = v4::graph_traits();
  traits.build_validation_node = &validation::v12::build_validation_node;
  traits.media_package_archive = &media_package_archive;
  traits.scripts = v2::ScriptSet::V7;
  return traits;
}

}  // namespace

Result<proto::DataRoom> compile(const AbMediaComputeV7& compute, feature::FeatureList features,
                                media_common::ConsumerRequirements /*consumes*/) {
  static const v2::GraphTraits kTraits = row();
  return v4::compile_with_row(compute, features, kTraits);
}

}  // namespace tamric::ab_media::v7
