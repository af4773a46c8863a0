// The custom Python environment nodes of data science v9 rooms are the shared
// ones of the environment layer, under their data science names.
#pragma once

#include "environment/env.h"

namespace tamric::data_science::v9::env {

using environment::CustomEnvironmentNodes;
using environment::activate_environment;
using environment::add_environment_activation_script_node;
using environment::add_environment_creation_nodes;
using environment::env_report_node_id;

}  // namespace tamric::data_science::v9::env
