/*
 * Compiles a v2 room: a builder collects the graph's elements and each role's permissions, then
 * the participants and data partners are appended as elements, and the whole list moves into the
 * finished room. A failure in any step returns at once and drops the builder.
 */
#include "media_insights/v2/compile.h"

#include <utility>

#include "media_common/participants.h"
#include "media_insights/v1/package.h"
#include "media_insights/v2/graph.h"
#include "media_insights/v2/package.h"

namespace tamric::media_insights::v2 {

Result<proto::DataRoom> compile(const MediaInsightsComputeV2& compute, const std::vector<std::string>& features,
                                const media_common::ConsumerRequirements& consumes) {
  // The configuration record is still v1's; the archive and the scripts are v2's own.
  const v0::GraphVersion version{v1::MediaInsightsDcrConfig::of(compute.model_evaluation, features).to_json(),
                                 media_package_archive(), node_scripts()};
  MediaInsightsCompileContextV2 builder = v0::make_builder(compute, features, consumes);
  // Qualified: the builder's type is v0's, whose build_nodes takes the same arguments.
  TRY(v2::build_nodes(builder, version));
  // Must follow build_nodes, which fills the permission lists handed over here and in the next
  // step.
  TRY(media_common::append_participant_permissions(builder.elements, media_common::participants_of(compute),
                                                   builder.permissions));
  TRY(media_common::append_data_partner_permissions(builder.elements, features, compute.data_partner_emails,
                                                    builder.permissions.data_partner));
  return media_common::media_data_room(compute.id, compute.name, std::move(builder.elements));
}

}  // namespace tamric::media_insights::v2
