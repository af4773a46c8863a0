// The closing step of every AB media compiler: the participant checks, one
// user permission element per participant after the graph's elements, and
// the data room.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "error.h"
#include "feature/flags.h"
#include "media_common/compute_record.h"
#include "proto/data_room.h"
#include "proto/permission.h"

namespace tamric::ab_media::v0 {

// What the graph granted each group, in grant order.
struct GroupPermissions {
  const std::vector<proto::Permission>& advertiser;
  const std::vector<proto::Permission>& publisher;
  const std::vector<proto::Permission>& observer;
  const std::vector<proto::Permission>& agency;
  const std::vector<proto::Permission>& data_partner;
  const std::vector<proto::Permission>& model_quality;
};

// Checks the main advertiser and publisher are listed and no address is in
// two of the four roles (naming the first shared address of the earlier
// role's list); appends the advertisers, publishers, observers and agencies,
// each in list order, then the data partners when the room has them ("Data
// partner emails not provided" without their list; they take no part in
// the role check), then the model-quality participant when the graph
// granted it anything. An address listed twice gives two elements with one
// id. Then the room of the payload's id and name.
Result<proto::DataRoom> close_data_room(const media_common::ComputeMembers& compute,
                                        const feature::FeatureList& features,
                                        std::vector<proto::ConfigurationElement> elements,
                                        const GroupPermissions& permissions);

// The builder's elements and group lists, for any AB media graph builder.
template <typename Builder>
Result<proto::DataRoom> close_data_room(Builder& builder) {
  const GroupPermissions permissions{builder.advertiser_permissions, builder.publisher_permissions,
                                     builder.observer_permissions,   builder.agency_permissions,
                                     builder.data_partner_permissions, builder.model_quality_permissions};
  return close_data_room(builder.compute, builder.features, std::move(builder.elements), permissions);
}

}  // namespace tamric::ab_media::v0
