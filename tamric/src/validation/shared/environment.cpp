/*
 * Builds the graph nodes that create a Python environment in one container and let another
 * container run a script inside it. The creation function appends two static files, a container
 * that runs the creation script on them, and a container that copies the report out of the result.
 * A separate function appends the activation script, and activate_environment ties both parts to a
 * consumer by mounts. The parts find each other through node names alone, built from an id and a
 * fixed suffix, so the same ids must be passed to the functions that belong together.
 */
#include "validation/shared/environment.h"

#include <utility>

#include "templates/embedded.h"
#include "validation/shared/nodes.h"

namespace tamric::validation::shared::env {

namespace {

std::string concat(std::string_view a, std::string_view b) {
  std::string out(a);
  out.append(b);
  return out;
}

// The path is relative: a mount at "env_creation.py" is what the commands below open as
// "/input/env_creation.py".
proto::ContainerMountPoint mount(std::string path, std::string node) {
  proto::ContainerMountPoint point;
  point.path = std::move(path);
  point.dependency = std::move(node);
  return point;
}

// Wraps the task in a worker configuration, encodes it as the branch's config and appends the
// node. Dependencies are not derived from the task's mount points, so the caller has to list every
// mounted node a second time.
void append_environment_container(std::vector<proto::ConfigurationElement>& elements, std::string name,
                                  proto::ContainerTaskConfiguration task, std::vector<std::string> dependencies,
                                  std::string_view python_specification_id, std::uint32_t python_worker_protocol) {
  proto::ContainerWorkerConfiguration container;
  container.task = std::move(task);
  proto::ComputeNodeBranch branch;
  branch.config = proto::encode_length_delimited(container);
  branch.dependencies = std::move(dependencies);
  branch.output_format = proto::ComputeNodeFormat::Zip;
  branch.protocol = proto::ComputeNodeProtocol{python_worker_protocol};
  branch.attestation_specification_id = std::string(python_specification_id);
  proto::ComputeNode node;
  // Copied here because the name is moved into the element's id further down; id and node name
  // must stay equal.
  node.node_name = name;
  node.node = std::move(branch);
  proto::ConfigurationElement element;
  element.id = std::move(name);
  element.element = std::move(node);
  elements.push_back(std::move(element));
}

}  // namespace

void add_environment_creation_nodes(std::string_view environment_id,
                                    std::vector<proto::ConfigurationElement>& elements,
                                    std::string_view requirements,
                                    std::string_view static_content_specification_id,
                                    std::uint32_t static_content_worker_protocol,
                                    std::string_view python_specification_id, std::uint32_t python_worker_protocol,
                                    std::optional<std::uint64_t> minimum_container_memory_size,
                                    std::optional<float> extra_chunk_cache_size_to_available_memory_ratio) {
  const Enclaves enclaves{static_content_specification_id, static_content_worker_protocol,
                          python_specification_id, python_worker_protocol};
  // With environment id "t1" the four names are "t1_env_creation_script", "t1_env_requirements",
  // "t1_env_create" and "t1_env_report". The names are used both for the nodes and for the mounts
  // and dependencies that refer to them.
  const std::string script_name = concat(environment_id, "_env_creation_script");
  const std::string requirements_name = concat(environment_id, "_env_requirements");
  const std::string create_name = concat(environment_id, "_env_create");
  const std::string report_name = concat(environment_id, "_env_report");

  append_static_content(elements, script_name, templates::get("environment/env_creation.py"), enclaves);
  append_static_content(elements, requirements_name, requirements, enclaves);

  proto::ContainerTaskConfiguration create;
  create.command = {"python", "/input/env_creation.py"};
  create.mount_points = {mount("env_creation.py", script_name), mount("requirements.txt", requirements_name)};
  create.output_path = "/output";
  create.include_logs_on_error = true;
  create.include_logs_on_success = true;
  create.minimum_container_memory_size = minimum_container_memory_size;
  create.extra_chunk_cache_size_to_available_memory_ratio = extra_chunk_cache_size_to_available_memory_ratio;
  // Installing the requirements needs the package index.
  create.network_access = proto::ContainerNetworkAccess{proto::ContainerNetworkAccess::Rule{
      std::in_place_index<0>}};
  // The dependency list repeats the two nodes mounted above. The strings are copied into it, so
  // create_name is still usable for the report's mount.
  append_environment_container(elements, create_name, std::move(create), {script_name, requirements_name},
                               python_specification_id, python_worker_protocol);

  proto::ContainerTaskConfiguration report;
  report.command = {"cp", "/input/custom_environment/report.json", "/output/report.json"};
  // The whole output of the creation node appears under "/input/custom_environment", which is
  // where the copy command finds report.json. This task sets no network access, as it merely
  // copies a file.
  report.mount_points = {mount("custom_environment", create_name)};
  report.output_path = "/output";
  report.include_logs_on_error = true;
  report.include_logs_on_success = true;
  report.minimum_container_memory_size = minimum_container_memory_size;
  report.extra_chunk_cache_size_to_available_memory_ratio = extra_chunk_cache_size_to_available_memory_ratio;
  append_environment_container(elements, report_name, std::move(report), {create_name}, python_specification_id,
                               python_worker_protocol);
}

void add_environment_activation_script_node(std::string_view activation_id,
                                            std::vector<proto::ConfigurationElement>& elements,
                                            std::string_view static_content_specification_id,
                                            std::uint32_t static_content_worker_protocol) {
  // The Python fields stay empty and zero because append_static_content reads just the static
  // content pair.
  const Enclaves enclaves{static_content_specification_id, static_content_worker_protocol, {}, 0};
  append_static_content(elements, concat(activation_id, "_env_activation_script"),
                        templates::get("environment/env_activation.sh"), enclaves);
}

std::vector<std::string> activate_environment(std::string_view creation_id, std::string_view activation_id,
                                              std::string_view script_file_name,
                                              std::vector<proto::ContainerMountPoint>& mount_points) {
  // The caller's existing mounts are kept and two are added behind them. The nodes they name must
  // also become dependencies of the consuming node, which the caller does from the mount points.
  mount_points.push_back(mount("custom_environment", concat(creation_id, "_env_create")));
  mount_points.push_back(mount("env_activation.sh", concat(activation_id, "_env_activation_script")));
  // The script is given by its file name and must itself be mounted by the caller: "run.py"
  // becomes the argument "/input/run.py" of the activation script.
  return {"bash", "/input/env_activation.sh", concat("/input/", script_file_name)};
}

}  // namespace tamric::validation::shared::env
