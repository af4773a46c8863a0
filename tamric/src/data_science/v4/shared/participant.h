// Compiling one participant of a v4 or v5 room into its user permission
// element. The ids it grants on must match those the node compilers and the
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
std::string permission_compute_node_id(const NodeV2& node);

// The grants on the validation nodes of every table leaf the participant
// owns, appended to its element (the last element for its user).
void add_validation_permissions(const Participant& participant, Elements& elements, const NodeMap& nodes);

// Appends "participant_" + user. Fails with "No node found for '<id>'" for a
// data owner of something other than a leaf, or an analyst of an unknown
// node; nothing is appended then.
Status compile_participant(Participant participant, std::vector<proto::Permission> base_permissions,
                           Elements& elements, const NodeMap& nodes);

}  // namespace tamric::data_science::v4::shared
