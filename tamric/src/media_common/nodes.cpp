/*
 * Turns names, tasks and enclave details into finished configuration elements for a room. Python
 * nodes are built as container nodes, and container and static content nodes both become branches,
 * whose configuration is a length-delimited encoded message. Branches, leaves and parameters all
 * pass through one helper that stores the name in the node as well as in the element. Arguments
 * taken by value are moved along this chain, so each builder must finish reading a value before
 * handing it on.
 */
#include "media_common/nodes.h"

#include <utility>

#include "proto/codec.h"

namespace tamric::media_common {

namespace {

proto::ConfigurationElement compute_node_element(std::string name, proto::ComputeNode::Node node,
                                                 std::optional<proto::RateLimitingConfig> rate_limiting) {
  // The name is needed twice: it is copied into the node here and moved into the element on the
  // next line. Moving it here already would leave the element without a dependable id.
  proto::ComputeNode compute_node{name, std::move(node), std::move(rate_limiting)};
  return proto::ConfigurationElement{std::move(name), std::move(compute_node)};
}

proto::ConfigurationElement branch_element(std::string name, std::string config,
                                           std::vector<std::string> dependencies, proto::ComputeNodeFormat format,
                                           const NodeEnclave& enclave) {
  // The enclave holds its attestation id as a view, so the branch takes its own copy and does not
  // depend on the lifetime of the caller's text.
  proto::ComputeNodeBranch branch{std::move(config), std::move(dependencies), format,
                                  proto::ComputeNodeProtocol{enclave.protocol}, std::string(enclave.attestation_id)};
  return compute_node_element(std::move(name), std::move(branch), std::nullopt);
}

}  // namespace

proto::ConfigurationElement static_content_node(std::string name, std::string_view content,
                                                const NodeEnclave& enclave) {
  const proto::StaticContentConfiguration file{proto::StaticContent{std::string(content)}};
  return branch_element(std::move(name), proto::encode_length_delimited(file), {}, proto::ComputeNodeFormat::Raw,
                        enclave);
}

proto::ConfigurationElement container_node(std::string name, proto::ContainerTaskConfiguration task,
                                           std::vector<std::string> dependencies, const NodeEnclave& enclave) {
  const proto::ContainerWorkerConfiguration container{std::move(task)};
  return branch_element(std::move(name), proto::encode_length_delimited(container), std::move(dependencies),
                        proto::ComputeNodeFormat::Zip, enclave);
}

proto::ConfigurationElement python_node(PythonNodeSpec spec, bool logs, const NodeEnclave& enclave) {
  std::vector<std::string> dependencies;
  dependencies.reserve(spec.mounts.size() + spec.extra_dependencies.size());
  // Dependencies are collected before the mounts are moved into the task below; reading them
  // afterwards would find a moved-from list. With mounts on a and b and the extra c, the result is
  // a, b, c.
  for (const auto& mount : spec.mounts) dependencies.push_back(mount.dependency);
  for (auto& extra : spec.extra_dependencies) dependencies.push_back(std::move(extra));

  proto::ContainerTaskConfiguration task;
  task.command = {"python3", std::move(spec.script_path)};
  task.mount_points = std::move(spec.mounts);
  task.output_path = "/output";
  task.include_logs_on_error = logs;
  task.include_logs_on_success = logs;
  // When skipped, both fields keep the defaults of the task message; otherwise the node asks for
  // 2147483648 bytes (2 GiB) and a ratio of 1.
  if (!spec.skip_resource_settings) {
    task.minimum_container_memory_size = kPythonNodeMemorySize;
    task.extra_chunk_cache_size_to_available_memory_ratio = kPythonNodeChunkCacheRatio;
  }
  return container_node(std::move(spec.name), std::move(task), std::move(dependencies), enclave);
}

// Names the upstream node only as a mount. Since `container_node` takes its dependencies as given
// and does not derive them from mounts, the caller has to list that node there too.
proto::ContainerTaskConfiguration copy_task(std::vector<std::string> command, std::string upstream_node) {
  proto::ContainerTaskConfiguration task;
  task.command = std::move(command);
  task.mount_points.push_back({"upstream", std::move(upstream_node)});
  task.output_path = "/output";
  task.include_logs_on_error = true;
  task.include_logs_on_success = true;
  return task;
}

proto::RateLimitingConfig window_rate_limit(std::uint32_t time_window_seconds, std::uint32_t num_max_executions) {
  return proto::RateLimitingConfig{proto::WindowRateLimitingConfig{time_window_seconds, num_max_executions}};
}

proto::ConfigurationElement leaf_node(std::string name, bool is_required,
                                      std::optional<proto::RateLimitingConfig> rate_limiting) {
  return compute_node_element(std::move(name), proto::ComputeNodeLeaf{is_required}, std::move(rate_limiting));
}

proto::ConfigurationElement parameter_node(std::string name, bool is_required) {
  return compute_node_element(std::move(name), proto::ComputeNodeParameter{is_required}, std::nullopt);
}

proto::ConfigurationElement pv_pki_authentication_method(std::string_view root_certificate_pem) {
  proto::AuthenticationMethod method;
  method.pv_pki = proto::PkiPolicy{std::string(root_certificate_pem)};
  return proto::ConfigurationElement{std::string(kAuthenticationMethodId), std::move(method)};
}

}  // namespace tamric::media_common
