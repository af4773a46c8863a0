// Version 5 compiles participants exactly as version 4 does.
#pragma once

#include "data_science/v4/shared/participant.h"

namespace tamric::data_science::v5::shared {

using v4::shared::add_validation_permissions;
using v4::shared::compile_participant;
using v4::shared::permission_compute_node_id;

}  // namespace tamric::data_science::v5::shared
