// The participants of version 9 over NodeV9: the generic code of versions 4
// to 8, with the environment kind granted on "<id>_env_create", the
// validation grants of a table next to its owner's grants, and the report
// of an environment for its analysts. Later versions keep it.
#pragma once

#include <vector>

#include "data_science/v4/shared/lookups.h"
#include "data_science/v4/shared/participant.h"
#include "data_science/v9/shared/node.h"

namespace tamric::data_science::v9::shared {

// The element that holds a leaf's data: its id (raw) or "<id>_leaf" (table);
// nothing for a computation or an absent id.
inline constexpr auto& leaf_node_data_id = v4::shared::resolve_leaf_node_id<NodeV9>;
// The compute node whose results a role on the node grants.
inline constexpr auto& permission_target_id = v4::shared::permission_compute_node_id<NodeV9>;

// Appends "participant_" + user: the base permissions, then per role in
// order its grants (a table's owner also gets its four validation grants,
// an environment's analyst execute and retrieve on "<id>_env_report"). Fails
// with "No node found for '<id>'" for a data owner of something other than a
// leaf, or an analyst of an unknown node; nothing is appended then.
Status compile_participant(const Participant& participant, std::vector<proto::Permission> base_permissions,
                           Elements& elements, const NodeTableV9& nodes);

}  // namespace tamric::data_science::v9::shared
