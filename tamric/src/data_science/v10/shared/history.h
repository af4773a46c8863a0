// The history pins a commit of version 10 may name: version 9's.
#pragma once

#include "data_science/v9/shared/node.h"

namespace tamric::data_science::v10::shared {

using v9::shared::known_history_pins;

}  // namespace tamric::data_science::v10::shared
