// The Python environment nodes that the validation sub-graphs from version 8
// on build and run in: creation script, requirements, creation and report
// containers, activation script.
//
// A small copy kept inside the validation folder so the builders do not wait
// for the shared environment builder of the data science family; same ids,
// contents and order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "proto/data_room.h"
#include "proto/worker_configuration.h"

namespace tamric::validation::shared::env {

// Appends E + "_env_creation_script", "_env_requirements", "_env_create" and
// "_env_report", in this order.
void add_environment_creation_nodes(std::string_view environment_id,
                                    std::vector<proto::ConfigurationElement>& elements,
                                    std::string_view requirements,
                                    std::string_view static_content_specification_id,
                                    std::uint32_t static_content_worker_protocol,
                                    std::string_view python_specification_id, std::uint32_t python_worker_protocol,
                                    std::optional<std::uint64_t> minimum_container_memory_size,
                                    std::optional<float> extra_chunk_cache_size_to_available_memory_ratio);

// Appends A + "_env_activation_script".
void add_environment_activation_script_node(std::string_view activation_id,
                                            std::vector<proto::ConfigurationElement>& elements,
                                            std::string_view static_content_specification_id,
                                            std::uint32_t static_content_worker_protocol);

// Adds the environment's two mounts to mount_points and returns the command
// that runs the script inside the environment.
std::vector<std::string> activate_environment(std::string_view creation_id, std::string_view activation_id,
                                              std::string_view script_file_name,
                                              std::vector<proto::ContainerMountPoint>& mount_points);

}  // namespace tamric::validation::shared::env
