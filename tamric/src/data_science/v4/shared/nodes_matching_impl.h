// The bodies of the matching kind of v4/shared/nodes.h, included by the units that
// instantiate them for one node generation each (nodes_matching.cpp for NodeV2 and
// NodeV6, the version 9 node compiler for NodeV9).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "data_science/shared/file_name.h"
#include "data_science/shared/matching_config.h"
#include "data_science/v4/shared/lookups.h"
#include "data_science/v4/shared/node.h"
#include "data_science/v4/shared/node_patterns.h"
#include "data_science/v4/shared/nodes.h"
#include "json/json.h"
#include "templates/embedded.h"

namespace tamric::data_science::v4::shared {

namespace matching_detail {

inline constexpr std::string_view kMatchScript = "data_science/shared/match.py";
inline constexpr std::string_view kMatchFilterScript = "data_science/shared/match_filter.py";

}  // namespace matching_detail

using namespace matching_detail;  // NOLINT: the helpers of the bodies below

// Works in two stages: the match task sees all the inputs, then the filter task sees only the
// match task's output. `dependencies` and `mounts` grow side by side, since whatever the match
// task mounts must also be listed as a dependency, and both are moved into the match element at
// the end.
template <typename Node>
Status compile_matching(const Node& node, const MatchingComputationNode& matching, Elements& elements,
                        const WorkerProtocols& worker_protocols, const NodeMapOf<Node>& nodes) {
  std::vector<std::string> dependencies;
  std::vector<proto::ContainerMountPoint> mounts;
  std::vector<std::string> paths;
  for (const auto& d : matching.dependencies) {
    auto output = find_node_output(d, nodes);
    if (!output) return fail(format_no_node_found(d));
    std::string o = add_node_dependency(std::move(*output), dependencies);
    std::string n = TRY(find_node(d, nodes));
    // match.py opens /input/<name> for each dependency path.
    TRY(data_science::shared::check_file_name(n));
    // Copied before the move below, so the configuration and the mount carry the same name: a node
    // named "a" is listed as "a" and mounted at /input/a.
    paths.push_back(n);
    mounts.push_back({std::move(n), std::move(o)});
  }
  // Looked up before the first append, as all three static elements (configuration and two
  // scripts) share this protocol.
  const std::uint32_t static_protocol =
      TRY(lookup_worker_protocol(matching.static_content_specification_id, worker_protocols));
  MatchingComputeNodeConfig configuration = TRY(data_science::shared::parse_matching_node_config(matching));
  // The paths come from the resolved node names, replacing whatever the parsed configuration held
  // in this field.
  configuration.dependency_paths = std::move(paths);

  // Each id is the node's id plus a fixed suffix, so node "n1" yields "n1_matching_config",
  // "n1_script", "n1_match_node" and "n1_match_filter_script". The ids double as element names
  // below.
  const std::string config_id = node.id + "_matching_config";
  const std::string script_id = node.id + "_script";
  const std::string match_id = node.id + "_match_node";
  const std::string filter_script_id = node.id + "_match_filter_script";

  elements.push_back(static_content_element(config_id, config_id, json::to_string(configuration), static_protocol,
                                            matching.static_content_specification_id));
  dependencies.push_back(config_id);
  // Mounted under a fixed file name, while the element id still varies with the node.
  mounts.push_back({"matching_node_config.json", config_id});
  elements.push_back(static_content_element(script_id, script_id, std::string(templates::get(kMatchScript)),
                                            static_protocol, matching.static_content_specification_id));
  dependencies.push_back(script_id);
  mounts.push_back({"match.py", script_id});

  // A failure here returns with the configuration and script elements already appended; the caller
  // must then discard `elements`.
  const std::uint32_t protocol = TRY(lookup_worker_protocol(matching.specification_id, worker_protocols));
  proto::ContainerTaskConfiguration match_task;
  match_task.command = {"python3", "/input/match.py"};
  match_task.mount_points = std::move(mounts);
  match_task.output_path = "/output";
  match_task.include_logs_on_error = matching.enable_logs_on_error;
  match_task.include_logs_on_success = matching.enable_logs_on_success;
  // `dependencies` is spent after this call, which is why the filter element lists its own two.
  elements.push_back(
      container_element(match_id, match_id, std::move(match_task), std::move(dependencies), protocol,
                        matching.specification_id));

  elements.push_back(static_content_element(filter_script_id, filter_script_id,
                                            std::string(templates::get(kMatchFilterScript)), static_protocol,
                                            matching.static_content_specification_id));
  // The user-facing node: everything the match task wrote except the
  // matched rows themselves (each dataset.csv).
  proto::ContainerTaskConfiguration filter_task;
  filter_task.command = {"python3", "/input/match_filter.py"};
  // The match output appears under /input/match_results. The original inputs are not mounted, so
  // the filter works from the match results alone.
  filter_task.mount_points = {{"match_results", match_id}, {"match_filter.py", filter_script_id}};
  filter_task.output_path = "/output";
  filter_task.include_logs_on_error = matching.enable_logs_on_error;
  filter_task.include_logs_on_success = matching.enable_logs_on_success;
  // Only this element takes the user's node name. Its id suffix is part of the contract with the
  // permission code, which must grant on the same id.
  elements.push_back(container_element(node.id + "_match_filter_node", node.name, std::move(filter_task),
                                       {match_id, filter_script_id}, protocol, matching.specification_id));
  return ok();
}


}  // namespace tamric::data_science::v4::shared
