// Version 7 compiles participants exactly as version 6 does.
#pragma once

#include "data_science/v6/shared/participant.h"

namespace tamric::data_science::v7::shared {

using v6::shared::add_validation_permissions;
using v6::shared::compile_participant;
using v6::shared::compute_node_id;
using v6::shared::leaf_node_data_id;

}  // namespace tamric::data_science::v7::shared
