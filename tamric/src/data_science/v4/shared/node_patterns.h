// The two compute node forms from which the container-based node kinds are
// built: a static content node, which only provides one file, and a
// container compute node, which runs one command over mounted files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data_science/v4/shared/maps.h"
#include "error.h"
#include "proto/data_room.h"
#include "proto/worker_configuration.h"

namespace tamric::data_science::v4::shared {

// The worker protocol registered under an enclave specification id, or
// "No enclave specification found for '<id>'".
Result<std::uint32_t> lookup_worker_protocol(std::string_view specification_id,
                                             const WorkerProtocols& worker_protocols);

// A branch without dependencies, output format Raw, whose configuration
// hands the worker `content` as its one file.
proto::ConfigurationElement static_content_element(std::string id, std::string name, std::string content,
                                                   std::uint32_t protocol, std::string specification_id);

// A branch, output format Zip, that runs `task`.
proto::ConfigurationElement container_element(std::string id, std::string name, proto::ContainerTaskConfiguration task,
                                              std::vector<std::string> dependencies, std::uint32_t protocol,
                                              std::string specification_id);

}  // namespace tamric::data_science::v4::shared
