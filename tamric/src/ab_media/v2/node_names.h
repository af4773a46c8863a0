// Node ids that AB media v2 forms for its tables; the environment layer owns
// them, since data labs form the same ids.
#pragma once

#include "environment/env.h"

namespace tamric::ab_media::v2 {

using environment::table_validation_env_report_node_id;

}  // namespace tamric::ab_media::v2
