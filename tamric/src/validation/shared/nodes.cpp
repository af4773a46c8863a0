#include "validation/shared/nodes.h"

#include <utility>

namespace tamric::validation::shared {

namespace {

void append_branch(std::vector<proto::ConfigurationElement>& elements, std::string name,
                   proto::ComputeNodeBranch branch) {
  proto::ComputeNode node;
  node.node_name = name;
  node.node = std::move(branch);
  proto::ConfigurationElement element;
  element.id = std::move(name);
  element.element = std::move(node);
  elements.push_back(std::move(element));
}

}  // namespace

bool contains_element(const std::vector<proto::ConfigurationElement>& elements, std::string_view id) {
  for (const proto::ConfigurationElement& element : elements) {
    if (element.id == id) return true;
  }
  return false;
}

void append_static_content(std::vector<proto::ConfigurationElement>& elements, std::string name,
                           std::string content, const Enclaves& enclaves) {
  proto::ComputeNodeBranch branch;
  proto::StaticContentConfiguration file;
  file.configuration = proto::StaticContent{std::move(content)};
  branch.config = proto::encode_length_delimited(file);
  branch.output_format = proto::ComputeNodeFormat::Raw;
  branch.protocol = proto::ComputeNodeProtocol{enclaves.static_content_worker_protocol};
  branch.attestation_specification_id = std::string(enclaves.static_content_specification_id);
  append_branch(elements, std::move(name), std::move(branch));
}

void append_container(std::vector<proto::ConfigurationElement>& elements, std::string name,
                      ContainerTask task, const Enclaves& enclaves) {
  proto::ContainerTaskConfiguration configuration;
  configuration.command = std::move(task.command);
  configuration.mount_points = std::move(task.mount_points);
  configuration.output_path = "/output";
  configuration.include_logs_on_error = task.include_logs_on_error;
  configuration.include_logs_on_success = task.include_logs_on_success;
  proto::ContainerWorkerConfiguration container;
  container.task = std::move(configuration);

  proto::ComputeNodeBranch branch;
  branch.config = proto::encode_length_delimited(container);
  branch.dependencies = std::move(task.dependencies);
  branch.output_format = proto::ComputeNodeFormat::Zip;
  branch.protocol = proto::ComputeNodeProtocol{enclaves.python_worker_protocol};
  branch.attestation_specification_id = std::string(enclaves.python_specification_id);
  append_branch(elements, std::move(name), std::move(branch));
}

}  // namespace tamric::validation::shared
