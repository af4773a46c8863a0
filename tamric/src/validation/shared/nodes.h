// The two kinds of compute node that validation sub-graphs are made of, as
// configuration elements of a data room.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "proto/data_room.h"
#include "proto/worker_configuration.h"
#include "validation/shared/element_list.h"

namespace tamric::validation::shared {

// The enclave specifications that run the nodes: static content nodes on the
// first, containers on the second.
struct Enclaves {
  std::string_view static_content_specification_id;
  std::uint32_t static_content_worker_protocol = 0;
  std::string_view python_specification_id;
  std::uint32_t python_worker_protocol = 0;
};

struct ContainerTask {
  std::vector<std::string> command;
  std::vector<proto::ContainerMountPoint> mount_points;
  std::vector<std::string> dependencies;
  bool include_logs_on_error = true;
  bool include_logs_on_success = false;
};

// A mount point as the builders name it: the texts outlive the append.
struct Mount {
  std::string_view path;
  std::string_view dependency;
};

// Appends a static content node serving content: no dependencies, output Raw.
void append_static_content(std::vector<proto::ConfigurationElement>& elements, std::string name,
                           std::string_view content, const Enclaves& enclaves);

// Appends a container node on the Python enclave writing "/output", output Zip.
void append_container(std::vector<proto::ConfigurationElement>& elements, std::string name,
                      ContainerTask task, const Enclaves& enclaves);

// The same, with the task's command and mounts as views: the configuration
// is written from them directly.
void append_container(std::vector<proto::ConfigurationElement>& elements, std::string name,
                      std::span<const std::string_view> command, std::span<const Mount> mounts,
                      std::vector<std::string> dependencies, bool include_logs_on_error,
                      bool include_logs_on_success, const Enclaves& enclaves);

}  // namespace tamric::validation::shared
