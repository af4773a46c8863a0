// The four participant roles of media insights and lookalike media rooms
// (advertiser, publisher, observer, agency): the permission list of each
// role, the checks of the participant lists, and the user permission
// elements that close a room's element list.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "error.h"
#include "media_common/node_names.h"
#include "proto/data_room.h"
#include "proto/permission.h"

namespace tamric::media_common {

// What the compute graph granted to every participant of each role, in grant
// order. Rooms without data partners leave that list unread, rooms without
// the model-quality participant the last one.
struct RolePermissions {
  std::vector<proto::Permission> advertiser;
  std::vector<proto::Permission> publisher;
  std::vector<proto::Permission> observer;
  std::vector<proto::Permission> agency;
  std::vector<proto::Permission> data_partner;
  std::vector<proto::Permission> model_quality;
};

// For each grant in order, a copy of its permission goes to the advertiser,
// publisher, observer, agency, data partner and model-quality lists, in that
// order, wherever its mark for the role is set. Nothing is merged.
void add_role_permissions(RolePermissions& roles, const std::vector<PermissionGrant>& grants);

// The participant lists of a room, as its payload gives them.
struct Participants {
  const std::string& main_publisher;
  const std::string& main_advertiser;
  const std::vector<std::string>& publishers;
  const std::vector<std::string>& advertisers;
  const std::vector<std::string>& observers;
  const std::vector<std::string>& agencies;
};

// Checks the lists (main advertiser listed, then main publisher listed, then
// no address in two roles; repeats within one list are fine) and appends one
// user permission element per listed address: advertisers, publishers,
// observers, agencies, each in list order, with the id "permission_<role>_" +
// the address, the role's permission list and "authentication_method".
Status append_participant_permissions(std::vector<proto::ConfigurationElement>& elements,
                                      const Participants& participants, const RolePermissions& roles);

// The data partners of a room whose features hold "ENABLE_DATA_PARTNER":
// one user permission element per listed address, in list order, with the
// id "permission_data_partner_" + the address and `permissions`. They take
// no part in the role checks (a publisher may also provide the audiences).
// Fails with "Data partner emails not provided" when the flag is set and the
// list absent; without the flag the list is not looked at.
Status append_data_partner_permissions(std::vector<proto::ConfigurationElement>& elements,
                                       const std::vector<std::string>& features,
                                       const std::optional<std::vector<std::string>>& data_partner_emails,
                                       const std::vector<proto::Permission>& permissions);

// The model-quality participant of the rooms that evaluate their lookalike
// models: when `permissions` is not empty, one user permission element
// "permission_parvel_" + the build's model-quality address, with them.
void append_model_quality_permission(std::vector<proto::ConfigurationElement>& elements,
                                     const std::vector<proto::Permission>& permissions);

// ["a", "b"]: each entry in double quotes, escaped as in the text forms.
std::string render_address_list(const std::vector<std::string>& addresses);

// The room: description = name, governance by the affected data owners.
proto::DataRoom media_data_room(std::string id, const std::string& name,
                                std::vector<proto::ConfigurationElement> elements);

// The participant lists of a room record with the members of media insights
// and lookalike media rooms.
template <typename Room>
Participants participants_of(const Room& room) {
  return {room.main_publisher_email, room.main_advertiser_email, room.publisher_emails,
          room.advertiser_emails,    room.observer_emails,       room.agency_emails};
}

// The closing step of a media room compiler: append_participant_permissions
// over the graph's elements, then media_data_room with the room's id and name.
template <typename Room>
Result<proto::DataRoom> close_media_data_room(const Room& room, std::vector<proto::ConfigurationElement> elements,
                                              const RolePermissions& roles) {
  TRY(append_participant_permissions(elements, participants_of(room), roles));
  return media_data_room(room.id, room.name, std::move(elements));
}

}  // namespace tamric::media_common
