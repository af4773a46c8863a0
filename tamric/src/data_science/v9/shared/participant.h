// The participant lookups of version 9 over NodeV9: the generic code of
// versions 4 to 8, with the environment kind granted on "<id>_env_create".
#pragma once

#include "data_science/v4/shared/lookups.h"
#include "data_science/v4/shared/participant.h"
#include "data_science/v9/shared/node.h"

namespace tamric::data_science::v9::shared {

// The element that holds a leaf's data: its id (raw) or "<id>_leaf" (table);
// nothing for a computation or an absent id.
inline constexpr auto& leaf_node_data_id = v4::shared::resolve_leaf_node_id<NodeV9>;
// The compute node whose results a role on the node grants.
inline constexpr auto& permission_target_id = v4::shared::permission_compute_node_id<NodeV9>;

}  // namespace tamric::data_science::v9::shared
