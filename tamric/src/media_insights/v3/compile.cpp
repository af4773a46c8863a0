/*
 * Turns a compute payload into a data room. The v3 entry point packs what is particular to its
 * version into GraphTraits and passes on to the general function, which needs only the members the
 * versions share. There a single builder collects elements and permissions through every step, and
 * its element list becomes the room at the end. A step that fails inside TRY ends the compilation,
 * and the partly filled builder is dropped.
 */
#include "media_insights/v3/compile.h"

#include <string_view>
#include <utility>

#include "media_common/participants.h"
#include "media_insights/v3/package.h"

namespace tamric::media_insights::v3 {

namespace {

// The data-processing nodes past "compute_overlap_statistics" whose
// containers ask for the memory settings.
constexpr std::string_view kMemoryNodes[] = {"prepare_training_data", "compute_insights"};

}  // namespace

Result<proto::DataRoom> compile(const MediaInsightsComputeV3& compute, const std::vector<std::string>& features,
                                const compatibility::ConsumerRequirements& consumes) {
  const GraphTraits traits{{MediaInsightsDcrConfig::of(compute.model_evaluation, features).to_json(),
                            media_package_archive(), node_scripts()},
                           kMemoryNodes};
  return compile_graph(compute, features, consumes, traits);
}

Result<proto::DataRoom> compile_graph(const media_common::ComputeMembers& compute,
                                      const std::vector<std::string>& features,
                                      const compatibility::ConsumerRequirements& consumes, const GraphTraits& traits) {
  MediaInsightsCompileContextV3 builder = v0::make_builder(compute, features, consumes);
  // Has to come before the appends below: granting in the graph fills builder.permissions, and
  // those calls turn its lists into participant elements.
  TRY(build_nodes(builder, traits));
  TRY(media_common::append_participant_permissions(builder.elements, media_common::participants_of(compute),
                                                   builder.permissions));
  TRY(media_common::append_data_partner_permissions(builder.elements, features, compute.data_partner_emails,
                                                    builder.permissions.data_partner));
  media_common::append_model_quality_permission(builder.elements, builder.permissions.model_quality);
  // The elements are moved out, so nothing may use the builder's list after this.
  return media_common::media_data_room(compute.id, compute.name, std::move(builder.elements));
}

}  // namespace tamric::media_insights::v3
