/*
 * Turns a v0 or v1 compute payload into a data room: `build_nodes` fills the builder with elements
 * and per-role permissions, then the participants' permissions are appended and the elements move
 * into the result. The graph has to come first, because the role permissions are read from the
 * builder that it fills.
 */
#include "ab_media/v0/compile.h"

#include <string>
#include <utility>

#include "media_common/nodes.h"
#include "media_common/participants.h"

namespace tamric::ab_media::v0 {

template <typename Compute>
Result<proto::DataRoom> compile_of(const Compute& compute, const feature::FeatureList& features,
                                   std::string_view package_archive) {
  AbMediaGraphBuilder<Compute> builder(compute, features);
  TRY(build_nodes(builder, package_archive));

  const media_common::Participants participants{compute.main_publisher_email, compute.main_advertiser_email,
                                                compute.publisher_emails,     compute.advertiser_emails,
                                                compute.observer_emails,      compute.agency_emails};
  // Filled by position, advertiser before publisher, while the participants above start with the
  // publisher. The sixth entry stays empty; the model-quality permissions go in through their own
  // call below.
  const media_common::RolePermissions roles{builder.advertiser_permissions, builder.publisher_permissions,
                                            builder.observer_permissions,   builder.agency_permissions,
                                            builder.data_partner_permissions, {}};
  TRY(media_common::append_participant_permissions(builder.elements, participants, roles));
  TRY(media_common::append_data_partner_permissions(builder.elements, features, compute.data_partner_emails,
                                                    roles.data_partner));
  media_common::append_model_quality_permission(builder.elements, builder.model_quality_permissions);
  return media_common::media_data_room(compute.id, compute.name, std::move(builder.elements));
}

// The template body is visible only here, so another payload type needs its own line here and an
// extern declaration in the header.
template Result<proto::DataRoom> compile_of(const AbMediaComputeV0&, const feature::FeatureList&, std::string_view);
template Result<proto::DataRoom> compile_of(const AbMediaComputeV1&, const feature::FeatureList&, std::string_view);

Result<proto::DataRoom> compile(const AbMediaComputeV0& compute, feature::FeatureList features,
                                media_common::ConsumerRequirements /*consumes*/) {
  return compile_of(compute, features, media_package_archive());
}

}  // namespace tamric::ab_media::v0
