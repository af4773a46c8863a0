// The compute graph of a v0 media insights room: every element but the user
// permissions, in the room's order, and the permission list of each role.
#pragma once

#include <string>
#include <vector>

#include "error.h"
#include "media_insights/v0/builder.h"

namespace tamric::media_insights::v0 {

// Appends the room's nodes, attestation specifications and authentication
// method to the builder's elements and grants the roles their permissions.
// Fails only on an enclave specification that does not decode.
Status build_nodes(DataRoomBuilder& builder);

// Execute and retrieve on name + "_log", then on name + "_timer_report",
// for every role.
std::vector<PermissionGrant> debug_node_permissions(const std::string& name);

}  // namespace tamric::media_insights::v0
