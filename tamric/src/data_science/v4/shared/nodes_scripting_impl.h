// The bodies of the scripting kind of v4/shared/nodes.h, included by the units that
// instantiate them for one node generation each (nodes_scripting.cpp for NodeV2 and
// NodeV6, the version 9 node compiler for NodeV9).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data_science/shared/file_name.h"
#include "data_science/v4/shared/node.h"
#include "data_science/v4/shared/node_patterns.h"
#include "data_science/v4/shared/nodes.h"
#include "templates/embedded.h"

namespace tamric::data_science::v4::shared {

namespace scripting_detail {

inline constexpr std::string_view kWrapperTemplate = "data_science/shared/main_script_wrapper.py";

// The language of a payload: Python, and then the custom environment it
// names, if any; or R.
inline bool is_python(const ScriptingLanguage& language) { return language == ScriptingLanguage::Python; }
inline bool is_python(const ScriptingLanguageV9& language) {
  return std::holds_alternative<PythonOptions>(language.value);
}
inline const std::string* custom_environment(const ScriptingLanguage& /*language*/) { return nullptr; }
inline const std::string* custom_environment(const ScriptingLanguageV9& language) {
  const auto* python = std::get_if<PythonOptions>(&language.value);
  if (python == nullptr || !python->custom_virtual_environment_id) return nullptr;
  return &*python->custom_virtual_environment_id;
}

}  // namespace scripting_detail

using namespace scripting_detail;  // NOLINT: the helpers of the bodies below

template <typename Node, typename Scripting>
Status compile_scripting(const Node& node, const Scripting& scripting, Elements& elements,
                         const WorkerProtocols& worker_protocols, const NodeMapOf<Node>& nodes,
                         ActivateEnvironment activate_environment,
                         std::optional<proto::ContainerNetworkAccess> network_access) {
  const std::uint32_t static_protocol =
      TRY(lookup_worker_protocol(scripting.static_content_specification_id, worker_protocols));
  const bool python = is_python(scripting.scripting_language);
  // Not looked up: the environment node may come later, or in another commit.
  const std::string* environment = custom_environment(scripting.scripting_language);
  const std::string main_id = node.id + "_main_script";
  const std::string wrapped_id = node.id + "_main_script_wrapped";

  std::vector<proto::ContainerMountPoint> script_mounts;
  std::vector<std::string> script_ids;
  script_mounts.reserve(scripting.additional_scripts.size());
  for (std::size_t i = 0; i < scripting.additional_scripts.size(); ++i) {
    const Script& script = scripting.additional_scripts[i];
    // The script lands at /input/code/<name>: a name with "/" or ".." would
    // place it elsewhere, over another node's input.
    TRY(data_science::shared::check_file_name(script.name));
    std::string id = node.id + "_script_" + std::to_string(i);
    elements.push_back(static_content_element(id, script.name, script.content, static_protocol,
                                              scripting.static_content_specification_id));
    script_mounts.push_back({"code/" + script.name, id});
    script_ids.push_back(std::move(id));
  }

  if (python) {
    // The worker runs the fixed wrapper as script.py; it imports the user's
    // program from __main_script.py inside catch_safe_error.
    elements.push_back(static_content_element(main_id, scripting.main_script.name,
                                              std::string(templates::get(kWrapperTemplate)), static_protocol,
                                              scripting.static_content_specification_id));
    elements.push_back(static_content_element(wrapped_id, scripting.main_script.name + "_wrapped",
                                              scripting.main_script.content, static_protocol,
                                              scripting.static_content_specification_id));
  } else {
    elements.push_back(static_content_element(main_id, scripting.main_script.name, scripting.main_script.content,
                                              static_protocol, scripting.static_content_specification_id));
  }

  std::vector<std::string> dependencies{main_id};
  dependencies.insert(dependencies.end(), script_ids.begin(), script_ids.end());
  const auto outputs = TRY(resolve_dependency_outputs(scripting.dependencies, nodes, dependencies));
  auto dependency_mounts = TRY(dependency_mount_points(outputs, nodes));

  const std::string main_file = python ? "script.py" : "script.R";
  proto::ContainerTaskConfiguration task;
  task.command = {python ? "python" : "Rscript", "/input/" + main_file};
  task.mount_points.push_back({main_file, main_id});
  for (auto& m : script_mounts) task.mount_points.push_back(std::move(m));
  for (auto& m : dependency_mounts) task.mount_points.push_back(std::move(m));
  // The language's own mounts come last, and so do their dependencies.
  const std::size_t language_mounts = task.mount_points.size();
  if (python) task.mount_points.push_back({"__main_script.py", wrapped_id});
  if (environment != nullptr) {
    if (activate_environment == nullptr) panic("compile_scripting: a custom environment without its activation");
    task.command = activate_environment(*environment, *environment, main_file, task.mount_points);
  }
  for (std::size_t i = language_mounts; i < task.mount_points.size(); ++i) {
    dependencies.push_back(task.mount_points[i].dependency);
  }
  task.output_path = "/output";
  task.include_logs_on_error = scripting.enable_logs_on_error;
  task.include_logs_on_success = scripting.enable_logs_on_success;
  task.minimum_container_memory_size = scripting.minimum_container_memory_size;
  task.extra_chunk_cache_size_to_available_memory_ratio = scripting.extra_chunk_cache_size_to_available_memory_ratio;
  task.network_access = std::move(network_access);

  const std::uint32_t scripting_protocol =
      TRY(lookup_worker_protocol(scripting.scripting_specification_id, worker_protocols));
  elements.push_back(container_element(node.id + "_container", node.name, std::move(task), std::move(dependencies),
                                       scripting_protocol, scripting.scripting_specification_id));
  return ok();
}


}  // namespace tamric::data_science::v4::shared
