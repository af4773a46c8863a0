/*
 * Compiles a v1 room by handing v1's configuration text, archive and scripts to the v0 compiler as
 * one version record.
 */
#include "media_insights/v1/compile.h"

#include "media_insights/v0/compile.h"
#include "media_insights/v1/package.h"

namespace tamric::media_insights::v1 {

Result<proto::DataRoom> compile(const MediaInsightsComputeV1& compute, const std::vector<std::string>& features,
                                const media_common::ConsumerRequirements& consumes) {
  // These three belong together: v1's own scripts pass on the hiding flag that only v1's
  // configuration holds.
  const v0::GraphVersion version{MediaInsightsDcrConfig::of(compute.model_evaluation, features).to_json(),
                                 media_package_archive(), node_scripts()};
  return v0::compile_graph(compute, features, consumes, version);
}

}  // namespace tamric::media_insights::v1
