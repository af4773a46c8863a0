/*
 * Instantiates the graph builder and build context for the payload types used from v2 on, and
 * turns a node specification into elements. For a Python node the activation script element is
 * appended first, then the file name is taken from the script path, and the container task with
 * its mounts and dependencies follows. The node's name is also recorded, so that later steps can
 * go over the Python nodes.
 */
#include "ab_media/v2/build_context.h"

#include <algorithm>
#include <utility>

#include "ab_media/v0/graph_builder_impl.h"
#include "environment/env.h"
#include "feature/flags.h"
#include "media_common/nodes.h"
#include "proto/wire.h"

namespace tamric::ab_media::v0 {

template struct AbMediaGraphBuilder<AbMediaComputeV2>;
template struct AbMediaGraphBuilder<AbMediaComputeV3>;
template struct AbMediaGraphBuilder<media_common::ComputeMembers>;

}  // namespace tamric::ab_media::v0

namespace tamric::ab_media::v2 {

namespace env = environment;

Result<std::string> script_file_name(std::string_view script_path) {
  // The last component, as a path library gives it: separators repeat
  // freely and "." components stand for nothing.
  std::string_view last;
  std::size_t at = 0;
  // Walks the components from left to right and keeps the latest real one: "/input//run.py/"
  // yields "", "input", "", "run.py" and so "run.py". Without a trailing "/", end is the size, and
  // end + 1 ends the loop.
  while (at < script_path.size()) {
    const std::size_t end = std::min(script_path.find('/', at), script_path.size());
    const std::string_view component = script_path.substr(at, end - at);
    if (!component.empty() && component != ".") last = component;
    at = end + 1;
  }
  if (last.empty() || last == "..") return fail("Unable to get file name");
  if (!proto::is_utf8(last)) return fail("Unable to convert file name to string");
  return std::string(last);
}

template <typename Compute>
Status AbMediaBuildContext<Compute>::add_python_node(PythonNodeSpec spec) {
  env::add_environment_activation_script_node(spec.name, this->elements, this->driver_attestation_id,
                                              this->driver_worker_protocol);
  const std::string file_name = TRY(script_file_name(spec.script_path));

  proto::ContainerTaskConfiguration task;
  task.command = env::activate_environment(kPythonEnvironment, spec.name, file_name, spec.mounts);
  // Collected after activate_environment, whose added mounts belong in the dependencies too, and
  // before the mounts are moved into the task.
  std::vector<std::string> dependencies;
  dependencies.reserve(spec.mounts.size());
  for (const auto& mount : spec.mounts) dependencies.push_back(mount.dependency);
  task.mount_points = std::move(spec.mounts);
  task.output_path = "/output";
  const bool debug = feature::has_enable_debug_mode(this->features);
  task.include_logs_on_error = debug;
  task.include_logs_on_success = debug;

  // Recorded before spec.name is moved into the node below.
  this->python_node_names.push_back(spec.name);
  const media_common::NodeEnclave enclave{this->python_attestation_id, this->python_worker_protocol};
  this->elements.push_back(
      media_common::container_node(std::move(spec.name), std::move(task), std::move(dependencies), enclave));
  return ok();
}

template struct AbMediaBuildContext<AbMediaComputeV2>;
template struct AbMediaBuildContext<AbMediaComputeV3>;
template struct AbMediaBuildContext<media_common::ComputeMembers>;

}  // namespace tamric::ab_media::v2
