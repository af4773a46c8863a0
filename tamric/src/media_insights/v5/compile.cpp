/*
 * Compiles a v5 compute by running v3's graph compiler with the traits that v4 derives from the
 * compute, its features and the v5 archive, so a change to either older compiler reaches v5 rooms
 * too.
 */
#include "media_insights/v5/compile.h"

#include "media_insights/v3/compile.h"
#include "media_insights/v4/compile.h"
#include "support/archive.h"

namespace tamric::media_insights::v5 {

std::string_view media_package_archive() { return support::archive("media_insights_v5"); }

Result<proto::DataRoom> compile(const MediaInsightsComputeV5& compute, const std::vector<std::string>& features,
                                const compatibility::ConsumerRequirements& consumes) {
  return v3::compile_graph(compute, features, consumes, v4::graph_traits(compute, features, media_package_archive()));
}

}  // namespace tamric::media_insights::v5
