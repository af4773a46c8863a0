// The permissions every participant of a data science room holds whatever its
// roles; the participant compilers append the node-bound ones after them.
#pragma once

#include <vector>

#include "proto/permission.h"

namespace tamric::data_science::shared {

// In the fixed order the enclave compares: the seven base kinds, then the
// development permission when development is enabled, then the two merge
// permissions for an interactive room. 7 to 10 entries.
std::vector<proto::Permission> base_user_permissions(bool enable_development, bool interactive);

}  // namespace tamric::data_science::shared
