// The bodies of the preview and dataset sink kinds (v6/shared/nodes.h) and
// of resolve_dependency (v6/shared/node.h), included by the units that
// instantiate them for one node generation each (nodes.cpp for NodeV6, the
// version 9 node compiler for NodeV9), and the helpers of the v6 kinds.
#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "data_science/v4/shared/node_patterns.h"
#include "data_science/v6/shared/node.h"
#include "data_science/v6/shared/nodes.h"
#include "proto/codec.h"
#include "proto/sink_configuration.h"

namespace tamric::data_science::v6::shared {

namespace nodes_detail {

// Shared by the import and export connectors, so both report a missing key in the same words.
inline constexpr std::string_view kObjectKeyMissing = "Object key not provided";

// Turns an absent id into a failed Result carrying the id, so that callers can use TRY and stop
// before they append anything.
template <typename Node>
Result<DependencyTarget> target_of(const std::string& id, const v4::shared::NodeMapOf<Node>& nodes) {
  auto target = v4::shared::find_node_output(id, nodes);
  if (!target) return fail(node_not_found_error(id));
  return std::move(*target);
}

// Wraps an already encoded worker configuration as a raw-format compute node. The element takes
// the node's own id, which is also the id that participants' permissions refer to for these kinds.
template <typename Node>
proto::ConfigurationElement raw_branch(const Node& node, std::string config, std::vector<std::string> dependencies,
                                       std::uint32_t protocol, const std::string& specification_id) {
  proto::ComputeNodeBranch branch{std::move(config), std::move(dependencies), proto::ComputeNodeFormat::Raw,
                                  proto::ComputeNodeProtocol{protocol}, specification_id};
  return proto::ConfigurationElement{node.id, proto::ComputeNode{node.name, std::move(branch), std::nullopt}};
}

}  // namespace nodes_detail

// Settles the input type first and looks the node up afterwards. The result is built in a local,
// so an unknown node leaves nothing half filled for the caller.
template <typename Node>
Result<proto::DatasetSinkWorkerInput> resolve_dependency(const DatasetSinkInput& input,
                                                          const v4::shared::NodeMapOf<Node>& nodes,
                                                          SingleZipFile single_zip_file) {
  proto::DatasetSinkWorkerInput out;
  if (const auto* zip = std::get_if<ZipInputDataType>(&input.input_data_type.value)) {
    proto::DatasetSinkZipSelection selection;
    if (const auto* files = std::get_if<std::vector<std::string>>(&zip->value)) {
      proto::DatasetSinkZipFiles listed;
      for (const auto& file : *files) listed.files.push_back(proto::DatasetSinkZipFile{file, std::nullopt});
      // With kNamedAsDataSet and data set "sales", the list {"a.csv"} becomes a.csv named "sales",
      // while {"a.csv", "b.csv"} stays unnamed, since one name cannot tell two files apart. The
      // size test also keeps front() away from an empty list.
      if (single_zip_file == SingleZipFile::kNamedAsDataSet && listed.files.size() == 1) {
        listed.files.front().dataset_name = input.dataset_name;
      }
      // An empty list stays a list of no files; it does not turn into the selection of all files
      // below.
      selection.selection = std::move(listed);
    } else {
      selection.selection = proto::DatasetSinkZipAll{};
    }
    out.input_type = std::move(selection);
  } else {
    out.input_type = proto::DatasetSinkRawInput{};
  }
  auto target = v4::shared::find_node_output(input.dependency, nodes);
  if (!target) return fail(node_not_found_error(input.dependency));
  out.dependency = std::move(target->output);
  out.dataset_name = input.dataset_name;
  return out;
}

template <typename Node>
Status compile_preview(const Node& node, const PreviewComputationNode& preview, Elements& elements,
                       const v4::shared::NodeMapOf<Node>& nodes) {
  // An airlock holds a single dependency id, so the target's extra dependencies are not passed on.
  const DependencyTarget target = TRY(nodes_detail::target_of(preview.dependency, nodes));
  proto::ComputeNodeAirlock airlock{preview.quota_bytes, target.output};
  elements.push_back(proto::ConfigurationElement{node.id, proto::ComputeNode{node.name, std::move(airlock), std::nullopt}});
  return ok();
}

template <typename Node>
Status compile_dataset_sink(const Node& node, const DatasetSinkComputationNode& sink, Elements& elements,
                            const WorkerProtocols& worker_protocols, const v4::shared::NodeMapOf<Node>& nodes,
                            SingleZipFile single_zip_file) {
  // Collects what the branch must wait for; the worker configuration below names the same outputs
  // by role.
  std::vector<std::string> dependencies;
  std::string key = add_dependency(TRY(nodes_detail::target_of(sink.encryption_key_dependency.dependency, nodes)), dependencies);
  // The returned id is ignored because resolve_dependency finds it again for the worker. This call
  // is still needed: it puts the input's output and its extras on the branch, and the worker input
  // leaves the extras out. With key k, and input t with extra e, the branch lists k, t, e while
  // the worker input names t alone.
  add_dependency(TRY(nodes_detail::target_of(sink.input.dependency, nodes)), dependencies);
  proto::DatasetSinkWorkerInput input = TRY(resolve_dependency(sink.input, nodes, single_zip_file));
  const std::uint32_t protocol = TRY(v4::shared::lookup_worker_protocol(sink.specification_id, worker_protocols));

  proto::DatasetSinkWorkerConfiguration configuration;
  // The worker takes a list of inputs; a sink node contributes exactly one.
  configuration.inputs.push_back(std::move(input));
  configuration.encryption_key_dependency = std::move(key);
  configuration.dataset_import_id = sink.dataset_import_id;
  // The key itself is not seen here, only the id of its output, so its encoding is passed along as
  // a flag.
  configuration.is_key_hex_encoded = sink.encryption_key_dependency.is_key_hex_encoded;
  elements.push_back(nodes_detail::raw_branch(node, proto::encode_length_delimited(configuration), std::move(dependencies),
                                protocol, sink.specification_id));
  return ok();
}

}  // namespace tamric::data_science::v6::shared
