/*
 * Builds the configuration elements for both node forms and resolves the protocol number they
 * carry. Each builder encodes its worker configuration into a length-delimited string and hands it
 * to one local helper, which nests it as a branch inside a compute node inside an element. Callers
 * look the protocol up first, because the builders take it as a plain number and have no way to
 * report a missing one.
 */
#include "data_science/v4/shared/node_patterns.h"

#include <utility>

#include "data_science/v4/shared/lookups.h"
#include "proto/codec.h"

namespace tamric::data_science::v4::shared {

namespace {

proto::ConfigurationElement branch(std::string id, std::string name, std::string config,
                                   std::vector<std::string> dependencies, proto::ComputeNodeFormat format,
                                   std::uint32_t protocol, std::string specification_id) {
  proto::ComputeNodeBranch node_branch{std::move(config), std::move(dependencies), format,
                                       proto::ComputeNodeProtocol{protocol}, std::move(specification_id)};
  proto::ComputeNode node{std::move(name), std::move(node_branch), std::nullopt};
  return proto::ConfigurationElement{std::move(id), std::move(node)};
}

}  // namespace

Result<std::uint32_t> lookup_worker_protocol(std::string_view specification_id,
                                             const WorkerProtocols& worker_protocols) {
  auto it = worker_protocols.find(specification_id);
  // An unregistered id becomes an error that names it; there is no default protocol to fall back
  // on.
  if (it == worker_protocols.end()) return fail(format_no_enclave_specification_found(specification_id));
  return it->second;
}

proto::ConfigurationElement static_content_element(std::string id, std::string name, std::string content,
                                                   std::uint32_t protocol, std::string specification_id) {
  const proto::StaticContentConfiguration configuration{proto::StaticContent{std::move(content)}};
  // The empty braces are the dependency list: the content travels inside the configuration itself.
  return branch(std::move(id), std::move(name), proto::encode_length_delimited(configuration), {},
                proto::ComputeNodeFormat::Raw, protocol, std::move(specification_id));
}

proto::ConfigurationElement container_element(std::string id, std::string name, proto::ContainerTaskConfiguration task,
                                              std::vector<std::string> dependencies, std::uint32_t protocol,
                                              std::string specification_id) {
  // The mounts inside `task` and the `dependencies` list are not compared here, so the caller has
  // to keep them in step.
  const proto::ContainerWorkerConfiguration configuration{std::move(task)};
  return branch(std::move(id), std::move(name), proto::encode_length_delimited(configuration),
                std::move(dependencies), proto::ComputeNodeFormat::Zip, protocol, std::move(specification_id));
}

}  // namespace tamric::data_science::v4::shared
