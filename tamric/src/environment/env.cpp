/*
 * Builds the compute nodes that create a custom Python environment, report on it and activate it
 * for a script. Creation appends two static files, a container task that consumes them and a
 * second task that copies the report out of the first one's output. The activation script is
 * appended separately, and activate_environment then returns the command and adds the mounts for a
 * container that uses the environment. The functions share no state: they find each other's nodes
 * only through ids made from the same base id and fixed suffixes, so both sides must use the same
 * ids.
 */
#include "environment/env.h"

#include <utility>

#include "proto/codec.h"
#include "templates/embedded.h"

namespace tamric::environment {

namespace {

// Keys into the embedded templates, not paths inside a container; the mount points below choose
// the names that the tasks see.
constexpr std::string_view kCreationScript = "environment/env_creation.py";
constexpr std::string_view kActivationScript = "environment/env_activation.sh";

std::string with_suffix(std::string_view id, std::string_view suffix) {
  std::string out(id);
  out += suffix;
  return out;
}

// Common shape of all elements here. The worker protocol and the specification id must belong
// together, as both are written into the same branch unchecked.
proto::ConfigurationElement branch_element(std::string id, std::string config, std::vector<std::string> dependencies,
                                           proto::ComputeNodeFormat output_format,
                                           std::string_view specification_id, std::uint32_t worker_protocol) {
  proto::ComputeNodeBranch branch;
  branch.config = std::move(config);
  branch.dependencies = std::move(dependencies);
  branch.output_format = output_format;
  branch.protocol = proto::ComputeNodeProtocol{worker_protocol};
  branch.attestation_specification_id = std::string(specification_id);
  proto::ComputeNode node;
  // Copied, because the id is moved into the element at the end; node name and element id are
  // therefore equal.
  node.node_name = id;
  node.node = std::move(branch);
  return proto::ConfigurationElement{std::move(id), std::move(node)};
}

proto::ConfigurationElement static_content_element(std::string id, std::string_view content,
                                                   std::string_view specification_id,
                                                   std::uint32_t worker_protocol) {
  proto::StaticContentConfiguration config;
  config.configuration = proto::StaticContent{std::string(content)};
  // Static content depends on no other node, hence the empty dependency list, and its output is
  // Raw.
  return branch_element(std::move(id), proto::encode_length_delimited(config), {}, proto::ComputeNodeFormat::Raw,
                        specification_id, worker_protocol);
}

proto::ConfigurationElement container_element(std::string id, proto::ContainerTaskConfiguration task,
                                              std::vector<std::string> dependencies,
                                              std::string_view specification_id, std::uint32_t worker_protocol) {
  proto::ContainerWorkerConfiguration config;
  config.task = std::move(task);
  // Container results are marked Zip, unlike the Raw static content. The dependencies are passed
  // separately from the task's mount points, so a caller must keep the two in step.
  return branch_element(std::move(id), proto::encode_length_delimited(config), std::move(dependencies),
                        proto::ComputeNodeFormat::Zip, specification_id, worker_protocol);
}

// Sets what both environment tasks have in common. Network access is left at its default, so a
// task that needs it must set it afterwards. Absent memory settings are passed on as absent.
proto::ContainerTaskConfiguration task(std::vector<std::string> command,
                                       std::vector<proto::ContainerMountPoint> mount_points,
                                       std::optional<std::uint64_t> minimum_container_memory_size,
                                       std::optional<float> chunk_cache_ratio) {
  proto::ContainerTaskConfiguration t;
  t.command = std::move(command);
  t.mount_points = std::move(mount_points);
  t.output_path = "/output";
  // Logs are included for both outcomes, so a failed installation can be examined as well as a
  // successful one.
  t.include_logs_on_error = true;
  t.include_logs_on_success = true;
  t.minimum_container_memory_size = minimum_container_memory_size;
  t.extra_chunk_cache_size_to_available_memory_ratio = chunk_cache_ratio;
  return t;
}

}  // namespace

// The initializers are positional and all strings, so a changed order would still compile while
// giving nodes the wrong ids. Only the last id uses the activation id; with "env" and "job" the
// results include "env_env_create" and "job_env_activation_script".
CustomEnvironmentNodes CustomEnvironmentNodes::of(std::string_view environment_id, std::string_view activation_id) {
  return CustomEnvironmentNodes{
      with_suffix(environment_id, "_env_creation_script"),
      with_suffix(environment_id, "_env_requirements"),
      with_suffix(environment_id, "_env_create"),
      with_suffix(environment_id, "_env_report"),
      with_suffix(activation_id, "_env_activation_script"),
  };
}

std::string env_report_node_id(std::string_view environment_id) {
  return with_suffix(environment_id, "_env_report");
}

// The infix keeps the report apart from one made for the bare table name: "sales" gives
// "sales_validation_env_report".
std::string table_validation_env_report_node_id(std::string_view table_name) {
  std::string base(table_name);
  base += "_validation";
  return env_report_node_id(base);
}

void add_environment_creation_nodes(std::string_view environment_id,
                                    std::vector<proto::ConfigurationElement>& elements,
                                    std::string_view requirements,
                                    std::string_view static_content_specification_id,
                                    std::uint32_t static_content_worker_protocol,
                                    std::string_view python_specification_id,
                                    std::uint32_t python_worker_protocol,
                                    std::optional<std::uint64_t> minimum_container_memory_size,
                                    std::optional<float> extra_chunk_cache_size_to_available_memory_ratio) {
  // The activation id in this set is not used here, so passing the environment id twice has no
  // effect on the four elements appended below.
  auto ids = CustomEnvironmentNodes::of(environment_id, environment_id);

  // The elements are appended in dependency order: script and requirements, then the creation that
  // reads them, then the report that reads the creation.
  elements.push_back(static_content_element(ids.creation_script, templates::get(kCreationScript),
                                            static_content_specification_id, static_content_worker_protocol));
  elements.push_back(static_content_element(ids.requirements, requirements, static_content_specification_id,
                                            static_content_worker_protocol));

  // Mount names are relative to /input: the entry "env_creation.py" is what the command opens as
  // /input/env_creation.py. Renaming one requires renaming the other.
  auto create = task({"python", "/input/env_creation.py"},
                     {{"env_creation.py", ids.creation_script}, {"requirements.txt", ids.requirements}},
                     minimum_container_memory_size, extra_chunk_cache_size_to_available_memory_ratio);
  // Set on this task alone, since installing the requirements may have to download packages; the
  // report task only copies a file and keeps the default.
  create.network_access = proto::ContainerNetworkAccess{proto::ContainerNetworkAccessUnrestricted{}};
  elements.push_back(container_element(ids.create, std::move(create), {ids.creation_script, ids.requirements},
                                       python_specification_id, python_worker_protocol));

  // Copies one file out of the creation's output, so that the report can be retrieved through a
  // node of its own without the whole environment. It runs on the same Python specification and
  // with the same memory settings as the creation.
  auto report = task({"cp", "/input/custom_environment/report.json", "/output/report.json"},
                     {{"custom_environment", ids.create}}, minimum_container_memory_size,
                     extra_chunk_cache_size_to_available_memory_ratio);
  elements.push_back(container_element(ids.report, std::move(report), {ids.create}, python_specification_id,
                                       python_worker_protocol));
}

// Kept apart from the creation so that the script can be added under a different id from the
// environment's. That id must be the activation id later given to activate_environment, or its
// mount would name a node that does not exist.
void add_environment_activation_script_node(std::string_view activation_id,
                                            std::vector<proto::ConfigurationElement>& elements,
                                            std::string_view static_content_specification_id,
                                            std::uint32_t static_content_worker_protocol) {
  elements.push_back(static_content_element(with_suffix(activation_id, "_env_activation_script"),
                                            templates::get(kActivationScript), static_content_specification_id,
                                            static_content_worker_protocol));
}

// Appends to the caller's mount points and keeps those already there. The script itself is not
// mounted here, so the caller must do that under the same file name. For "script.py" the command
// is bash, /input/env_activation.sh, /input/script.py: the activation script runs and receives the
// path as its argument.
std::vector<std::string> activate_environment(std::string_view environment_id, std::string_view activation_id,
                                              std::string_view script_file_name,
                                              std::vector<proto::ContainerMountPoint>& mount_points) {
  mount_points.push_back({"custom_environment", with_suffix(environment_id, "_env_create")});
  mount_points.push_back({"env_activation.sh", with_suffix(activation_id, "_env_activation_script")});
  return {"bash", "/input/env_activation.sh", with_suffix("/input/", script_file_name)};
}

}  // namespace tamric::environment
