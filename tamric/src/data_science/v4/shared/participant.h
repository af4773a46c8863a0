// Compiling one participant of a v4 to v7 room into its user permission
// element (NodeV2 and NodeV6 tables, one implementation). The ids it grants on must match those the node compilers and the
// table validation builders create.
#pragma once

#include <string>
#include <vector>

#include "data_science/participant.h"
#include "data_science/v4/shared/maps.h"
#include "error.h"
#include "proto/permission.h"

namespace tamric::data_science::v4::shared {

// The compute node whose results a role on the node grants.
template <typename Node>
std::string permission_compute_node_id(const Node& node);

// The grants on the validation nodes of every table leaf the participant
// owns, appended to its element (the last element for its user).
template <typename Node>
void add_validation_permissions(const Participant& participant, Elements& elements, const NodeMapOf<Node>& nodes);

// Appends "participant_" + user. Fails with "No node found for '<id>'" for a
// data owner of something other than a leaf, or an analyst of an unknown
// node; nothing is appended then.
template <typename Node>
Status compile_participant(const Participant& participant, std::vector<proto::Permission> base_permissions,
                           Elements& elements, const NodeMapOf<Node>& nodes);

// Where the participant compilers of the versions differ. Versions 4 to 8
// take the defaults.
struct ParticipantGrantRule {
  // A table's four validation grants right after its owner's own grants,
  // rather than after all of the participant's roles.
  bool validation_grants_with_owner = false;
  // An analyst of an environment node may also run and read its report,
  // "<id>_env_report".
  bool environment_report_grants = false;
};

// compile_participant under a version's rule.
template <typename Node>
Status compile_participant_with(const Participant& participant, std::vector<proto::Permission> base_permissions,
                                Elements& elements, const NodeMapOf<Node>& nodes, ParticipantGrantRule rule);

}  // namespace tamric::data_science::v4::shared
