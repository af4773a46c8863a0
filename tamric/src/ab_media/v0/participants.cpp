/*
 * Turns the graph's elements and the groups' grants into a finished room. Role participants, data
 * partners and the model-quality participant are appended in that order to one element list, which
 * is then moved into the room. A failed step returns its error and the partly extended list is
 * dropped.
 */
#include "ab_media/v0/participants.h"

#include <string_view>
#include <utility>

#include "media_common/nodes.h"
#include "media_common/participants.h"

namespace tamric::ab_media::v0 {

Result<proto::DataRoom> close_data_room(const media_common::ComputeMembers& compute,
                                        const feature::FeatureList& features,
                                        std::vector<proto::ConfigurationElement> elements,
                                        const GroupPermissions& permissions) {
  const media_common::Participants participants{compute.main_publisher_email, compute.main_advertiser_email,
                                                compute.publisher_emails,     compute.advertiser_emails,
                                                compute.observer_emails,      compute.agency_emails};
  // Data partners and the model-quality participant are granted below, apart
  // from the role checks.
  const media_common::RolePermissions roles{permissions.advertiser, permissions.publisher, permissions.observer,
                                            permissions.agency, {}, {}};
  // Runs before the data partners, so a shared address or an unlisted main participant is reported
  // ahead of a missing data partner list.
  TRY(media_common::append_participant_permissions(elements, participants, roles));

  TRY(media_common::append_data_partner_permissions(elements, features, compute.data_partner_emails,
                                                    permissions.data_partner));
  media_common::append_model_quality_permission(elements, permissions.model_quality);
  return media_common::media_data_room(compute.id, compute.name, std::move(elements));
}

}  // namespace tamric::ab_media::v0
