// Version 6 compiles participants as version 4 does, over NodeV6: the kinds
// NodeV6 adds grant on the node's own id.
#pragma once

#include "data_science/v4/shared/lookups.h"
#include "data_science/v4/shared/participant.h"
#include "data_science/v6/shared/node.h"

namespace tamric::data_science::v6::shared {

inline constexpr auto& compile_participant = v4::shared::compile_participant<NodeV6>;
inline constexpr auto& add_validation_permissions = v4::shared::add_validation_permissions<NodeV6>;
// The element that holds a leaf's data: its id (raw) or "<id>_leaf" (table);
// nothing for a computation or an absent id.
inline constexpr auto& leaf_node_data_id = v4::shared::resolve_leaf_node_id<NodeV6>;
// The compute node whose results a role on the node grants.
inline constexpr auto& compute_node_id = v4::shared::permission_compute_node_id<NodeV6>;

}  // namespace tamric::data_science::v6::shared
