// Custom Python environments: the nodes that build an environment once
// inside an enclave from a requirements list and report what was installed,
// the node holding the activation script, and the mounts and command that
// run a Python node's script inside the environment.
//
// For the environment id E and the activation id A the nodes are
// E_env_creation_script, E_env_requirements, E_env_create, E_env_report and
// A_env_activation_script. Ids are plain concatenations: nothing checks E or
// A, and adding an environment twice appends duplicates, so callers that
// share one environment look for it first.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamric::data_science::v9::env {

// The node ids of one environment.
struct CustomEnvironmentNodes {
  std::string creation_script;    // E_env_creation_script: env_creation.py
  std::string requirements;       // E_env_requirements: the requirements text
  std::string create;             // E_env_create: builds and packs the environment
  std::string report;             // E_env_report: copies the creation report
  std::string activation_script;  // A_env_activation_script: env_activation.sh

  static CustomEnvironmentNodes of(std::string_view environment_id, std::string_view activation_id);
};

// E_env_report, where callers find the environment's report.
std::string env_report_node_id(std::string_view environment_id);

}  // namespace tamric::data_science::v9::env
