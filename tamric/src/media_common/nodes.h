// The configuration elements that media insights and lookalike media rooms
// are made of: static files, Python containers, plain containers, leaves,
// parameters and the room's authentication method. Each builder returns one
// finished element; the caller appends it where the room's order wants it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "proto/data_room.h"
#include "proto/worker_configuration.h"

namespace tamric::media_common {

// The enclave that runs a node: the element id of its attestation
// specification and its worker protocol version.
struct NodeEnclave {
  std::string_view attestation_id;
  std::uint32_t protocol = 0;
};

// Resources every Python node asks for unless it opts out.
inline constexpr std::uint64_t kPythonNodeMemorySize = 2147483648;
inline constexpr float kPythonNodeChunkCacheRatio = 1.0F;

// The id of the one authentication method of a media room; every user
// permission element names it.
inline constexpr std::string_view kAuthenticationMethodId = "authentication_method";

// A Python node: `python3 script_path` with the mounts under /input.
struct PythonNodeSpec {
  std::vector<proto::ContainerMountPoint> mounts;
  std::vector<std::string> extra_dependencies;  // after the mounted nodes
  std::string name;
  std::string script_path;
  bool skip_resource_settings = false;  // no memory size, no chunk cache ratio
};

// A file served by the driver enclave: no dependencies, output Raw.
proto::ConfigurationElement static_content_node(std::string name, std::string_view content,
                                                const NodeEnclave& enclave);

// A container writing /output, output Zip, on the given enclave.
proto::ConfigurationElement container_node(std::string name, proto::ContainerTaskConfiguration task,
                                           std::vector<std::string> dependencies, const NodeEnclave& enclave);

// A Python node: its dependencies are the node of each mount in order (a node
// mounted twice is listed twice), then the extra dependencies; `logs` sets
// both container log flags.
proto::ConfigurationElement python_node(PythonNodeSpec spec, bool logs, const NodeEnclave& enclave);

// The task of a container copying its input: `command`, one mount
// ("upstream", node), output /output, both log flags on, no resources.
proto::ContainerTaskConfiguration copy_task(std::vector<std::string> command, std::string upstream_node);

proto::RateLimitingConfig window_rate_limit(std::uint32_t time_window_seconds, std::uint32_t num_max_executions);

// A data set leaf that participants upload to.
proto::ConfigurationElement leaf_node(std::string name, bool is_required,
                                      std::optional<proto::RateLimitingConfig> rate_limiting = std::nullopt);

// A parameter that a request fills when it runs a computation.
proto::ConfigurationElement parameter_node(std::string name, bool is_required);

// "authentication_method": the platform's PKI with this root certificate.
proto::ConfigurationElement pv_pki_authentication_method(std::string_view root_certificate_pem);

}  // namespace tamric::media_common
