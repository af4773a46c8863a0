/*
 * Builds a data room from a compute payload, its feature flags and the data requirements. A
 * builder takes in the graph node by node, then its elements are closed into the room with the
 * permissions gathered beside them.
 */
#include "media_insights/v0/compile.h"

#include <utility>

#include "media_common/participants.h"
#include "media_insights/v0/graph.h"
#include "media_insights/v0/package.h"

namespace tamric::media_insights::v0 {

Result<proto::DataRoom> compile_graph(const ComputeMembers& compute, const std::vector<std::string>& features,
                                      const compatibility::ConsumerRequirements& consumes,
                                      const GraphVersion& version) {
  DataRoomBuilder builder = make_builder(compute, features, consumes);
  TRY(build_nodes(builder, version));
  // Only the elements are moved out; the permissions stay apart until here, so that they can
  // follow the whole graph.
  return media_common::close_media_data_room(compute, std::move(builder.elements), builder.permissions);
}

Result<proto::DataRoom> compile(const MediaInsightsComputeV0& compute, const std::vector<std::string>& features,
                                const compatibility::ConsumerRequirements& consumes) {
  const GraphVersion version{MediaInsightsPackageConfigV0::of(compute, features).to_json(), media_package_archive(),
                             node_scripts()};
  return compile_graph(compute, features, consumes, version);
}

}  // namespace tamric::media_insights::v0
