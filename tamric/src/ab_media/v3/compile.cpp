/*
 * Supplies v3's choices to the shared v2 graph code. compile gives build_nodes to v2::compile_with
 * as a callback, and build_nodes passes the context it receives to v2::build_graph together with
 * the constant row kTraits. The row is where this version picks its validation builder, audiences
 * config, grants and archive.
 */
#include "ab_media/v3/compile.h"

#include <optional>

#include "ab_media/v2/compile.h"
#include "ab_media/v2/graph.h"
#include "ab_media/v2/media_package.h"
#include "environment/env.h"
#include "media_common/layouts.h"
#include "validation/shared/frame.h"
#include "validation/v9/mod.h"

namespace tamric::ab_media::v3 {

namespace {

// The row points at two functions of this namespace that are defined further down, so it relies on
// their declarations in compile.h.
constexpr v2::GraphTraits kTraits{
    .build_validation_node = &validation::v9::build_validation_node,
    .audiences_validation_config = &audiences_validation_config,
    .grants = v2::GrantVersion::V3,
    .media_package_archive = &media_package_archive,
};

}  // namespace

std::string_view media_package_archive() { return v2::media_package_archive(); }

validation_config::ValidationConfigV0 audiences_validation_config(validation_config::FormatType format) {
  return media_common::audiences_validation_config(format, std::nullopt, true);
}

std::string validation_env_report_node_id() {
  return environment::env_report_node_id(validation::shared::kSharedEnvironmentId);
}

Status build_nodes(v2::AbMediaBuildContext<AbMediaComputeV3>& context) { return v2::build_graph(context, kTraits); }

// The consumer requirements are accepted but play no part in the compiled room.
Result<proto::DataRoom> compile(const AbMediaComputeV3& compute, feature::FeatureList features,
                                media_common::ConsumerRequirements /*consumes*/) {
  return v2::compile_with(compute, features, &build_nodes);
}

}  // namespace tamric::ab_media::v3
