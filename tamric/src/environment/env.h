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

#include "proto/data_room.h"
#include "proto/worker_configuration.h"

namespace tamric::environment {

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

// The report node of the environment that the validation of one table
// creates under the base id <table>_validation.
std::string table_validation_env_report_node_id(std::string_view table_name);

// Appends E_env_creation_script, E_env_requirements (static content on the
// static content enclave), E_env_create and E_env_report (containers on the
// Python enclave), in this order. The memory size and the chunk-cache ratio
// go to both containers, and are left out when not given. Creation is the
// one container with unrestricted network access: it installs packages.
void add_environment_creation_nodes(std::string_view environment_id,
                                    std::vector<proto::ConfigurationElement>& elements,
                                    std::string_view requirements,
                                    std::string_view static_content_specification_id,
                                    std::uint32_t static_content_worker_protocol,
                                    std::string_view python_specification_id,
                                    std::uint32_t python_worker_protocol,
                                    std::optional<std::uint64_t> minimum_container_memory_size,
                                    std::optional<float> extra_chunk_cache_size_to_available_memory_ratio);

// Appends A_env_activation_script holding env_activation.sh.
void add_environment_activation_script_node(std::string_view activation_id,
                                            std::vector<proto::ConfigurationElement>& elements,
                                            std::string_view static_content_specification_id,
                                            std::uint32_t static_content_worker_protocol);

// Appends the mounts "custom_environment" (E_env_create) and
// "env_activation.sh" (A_env_activation_script) and returns the command
// that runs /input/<script> inside the environment. The caller lists the
// two nodes among its dependencies.
std::vector<std::string> activate_environment(std::string_view environment_id, std::string_view activation_id,
                                              std::string_view script_file_name,
                                              std::vector<proto::ContainerMountPoint>& mount_points);

}  // namespace tamric::environment
