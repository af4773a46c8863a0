// The two kinds of compute node that validation sub-graphs are made of, as
// configuration elements of a data room.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "proto/data_room.h"
#include "proto/worker_configuration.h"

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

// True when an element bears exactly this id, whatever it holds.
bool contains_element(const std::vector<proto::ConfigurationElement>& elements, std::string_view id);

// Appends a static content node serving content: no dependencies, output Raw.
void append_static_content(std::vector<proto::ConfigurationElement>& elements, std::string name,
                           std::string content, const Enclaves& enclaves);

// Appends a container node on the Python enclave writing "/output", output Zip.
void append_container(std::vector<proto::ConfigurationElement>& elements, std::string name,
                      ContainerTask task, const Enclaves& enclaves);

}  // namespace tamric::validation::shared
