/*
 * Turns the grants collected for a room into user permission elements and wraps the finished
 * element list into a data room. Grants are first sorted into one permission list per role; later
 * each listed address receives its role's complete list, so all grants must be added before the
 * elements are appended. The four main roles are validated against each other, while data partners
 * and the model-quality participant have functions of their own that skip those checks. Every
 * permission element names the same authentication method id.
 */
#include "media_common/participants.h"

#include <algorithm>
#include <array>
#include <set>
#include <utility>

#include "feature/flags.h"
#include "media_common/model_quality_participant.h"
#include "media_common/nodes.h"
#include "proto/text_escape.h"

namespace tamric::media_common {

namespace {

// Compares exactly: addresses that differ only in letter case count as different.
bool listed(const std::vector<std::string>& list, const std::string& address) {
  return std::find(list.begin(), list.end(), address) != list.end();
}

// Holds references to the caller's lists, so a Role must not outlive the participants and role
// permissions it was made from.
struct Role {
  std::string_view element_prefix;
  const std::vector<std::string>& addresses;
  const std::vector<proto::Permission>& permissions;
};

}  // namespace

// Appends without clearing, so repeated calls accumulate in call order. A grant with several marks
// is copied to each marked list, and one with no marks goes nowhere.
void add_role_permissions(RolePermissions& roles, const std::vector<PermissionGrant>& grants) {
  for (const PermissionGrant& grant : grants) {
    if (grant.marks.advertisers) roles.advertiser.push_back(grant.permission);
    if (grant.marks.publishers) roles.publisher.push_back(grant.permission);
    if (grant.marks.observers) roles.observer.push_back(grant.permission);
    if (grant.marks.agencies) roles.agency.push_back(grant.permission);
    if (grant.marks.data_partners) roles.data_partner.push_back(grant.permission);
    if (grant.marks.model_quality) roles.model_quality.push_back(grant.permission);
  }
}

Status append_data_partner_permissions(std::vector<proto::ConfigurationElement>& elements,
                                       const std::vector<std::string>& features,
                                       const std::optional<std::vector<std::string>>& data_partner_emails,
                                       const std::vector<proto::Permission>& permissions) {
  if (!feature::has_enable_data_partner(features)) return ok();
  // Only an absent list fails; a present but empty one succeeds and adds no elements.
  if (!data_partner_emails) return fail("Data partner emails not provided");
  for (const std::string& address : *data_partner_emails) {
    proto::UserPermission permission{address, permissions, std::string(kAuthenticationMethodId)};
    elements.push_back(proto::ConfigurationElement{"permission_data_partner_" + address, std::move(permission)});
  }
  return ok();
}

void append_model_quality_permission(std::vector<proto::ConfigurationElement>& elements,
                                     const std::vector<proto::Permission>& permissions) {
  if (permissions.empty()) return;
  const std::string address(MODEL_QUALITY_PARTICIPANT_EMAIL);
  proto::UserPermission permission{address, permissions, std::string(kAuthenticationMethodId)};
  elements.push_back(proto::ConfigurationElement{"permission_parvel_" + address, std::move(permission)});
}

// An empty list renders as []. Escaping is left to `escape_text`, which appends to the same
// string.
std::string render_address_list(const std::vector<std::string>& addresses) {
  std::string out = "[";
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    if (i > 0) out += ", ";
    proto::escape_text(addresses[i], out);
  }
  out += ']';
  return out;
}

Status append_participant_permissions(std::vector<proto::ConfigurationElement>& elements,
                                      const Participants& participants, const RolePermissions& roles) {
  // All checks run before the first element is appended, so a failure leaves `elements` unchanged.
  // An empty advertiser list fails here, since the main advertiser cannot be found in it.
  if (!listed(participants.advertisers, participants.main_advertiser)) {
    return fail("User " + participants.main_advertiser +
                " is set as the main advertiser, however is not listed in the advertiser list " +
                render_address_list(participants.advertisers));
  }
  if (!listed(participants.publishers, participants.main_publisher)) {
    return fail("User " + participants.main_publisher +
                " is set as the main publisher, however is not listed in the publisher list " +
                render_address_list(participants.publishers));
  }

  // This order decides both which role conflict is reported first and the order in which the
  // elements are appended.
  const std::array<Role, 4> role_list{{
      {"permission_advertiser_", participants.advertisers, roles.advertiser},
      {"permission_publisher_", participants.publishers, roles.publisher},
      {"permission_observer_", participants.observers, roles.observer},
      {"permission_agency_", participants.agencies, roles.agency},
  }};
  // Pairs in a fixed order; of several shared addresses the first of the
  // earlier role's list is named, so the message never depends on hashing.
  for (std::size_t first = 0; first < role_list.size(); ++first) {
    for (std::size_t second = first + 1; second < role_list.size(); ++second) {
      // The set holds views into the second role's list, which outlives it, so no address is
      // copied.
      const std::set<std::string_view> others(role_list[second].addresses.begin(),
                                              role_list[second].addresses.end());
      // An address shared by publishers and agencies passes the pairs (0,1), (0,2), (0,3) and
      // (1,2) and is reported at (1,3), unless an earlier pair already failed.
      for (const std::string& address : role_list[first].addresses) {
        if (others.contains(address)) return fail("User " + address + " cannot have multiple roles");
      }
    }
  }

  for (const Role& role : role_list) {
    for (const std::string& address : role.addresses) {
      // Each address gets its own copy of the role's permissions, because the same list serves
      // every address of that role.
      proto::UserPermission permission{address, role.permissions, std::string(kAuthenticationMethodId)};
      elements.push_back(proto::ConfigurationElement{std::string(role.element_prefix) + address,
                                                     std::move(permission)});
    }
  }
  return ok();
}

proto::DataRoom media_data_room(std::string id, const std::string& name,
                                std::vector<proto::ConfigurationElement> elements) {
  // Takes over the element list as it stands, so everything the room needs, permissions included,
  // must be appended beforehand.
  proto::DataRoom room;
  room.id = std::move(id);
  room.name = name;
  room.description = name;
  room.governance_protocol = proto::GovernanceProtocol{proto::AffectedDataOwnersApprovePolicy{}};
  room.initial_configuration = proto::DataRoomConfiguration{std::move(elements)};
  return room;
}

}  // namespace tamric::media_common
