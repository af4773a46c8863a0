// Version 8 compiles participants exactly as version 6 does: the validation
// grants of a table's owner come after all of the participant's roles.
#pragma once

#include "data_science/v6/shared/participant.h"
#include "data_science/v8/shared/node.h"

namespace tamric::data_science::v8::shared {

using v6::shared::add_validation_permissions;
using v6::shared::compile_participant;
using v6::shared::leaf_node_data_id;
// The compute node that a role on the node grants on.
inline constexpr auto& permission_target_id = v6::shared::compute_node_id;

}  // namespace tamric::data_science::v8::shared
