// The bodies of the synthetic kind of v4/shared/nodes.h, included by the units that
// instantiate them for one node generation each (nodes_synthetic.cpp for NodeV2 and
// NodeV6, the version 9 node compiler for NodeV9).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "data_science/v4/shared/lookups.h"
#include "data_science/v4/shared/node.h"
#include "data_science/v4/shared/node_patterns.h"
#include "data_science/v4/shared/nodes.h"
#include "proto/codec.h"

namespace tamric::data_science::v4::shared {

namespace synthetic_detail {

// The worker numbers string 1 and float 2, unlike the JSON order.
inline proto::SqlPrimitiveType primitive_type(ColumnDataType type) {
  switch (type) {
    case ColumnDataType::Integer:
      return proto::SqlPrimitiveType::Integer;
    case ColumnDataType::Float:
      return proto::SqlPrimitiveType::Float;
    case ColumnDataType::String:
      return proto::SqlPrimitiveType::String;
  }
  panic("unknown column data type");
}

inline proto::SyntheticDataWorkerConfiguration worker_configuration(const SyntheticDataComputationNode& synthetic) {
  proto::SyntheticDataWorkerConfiguration configuration;
  for (const auto& column : synthetic.columns) {
    if (!column.should_mask_column) continue;
    configuration.columns.push_back(proto::SyntheticDataColumn{
        column.index,
        proto::SqlColumnType{primitive_type(column.data_format.data_type), column.data_format.is_nullable},
        proto::SyntheticDataMask{static_cast<std::int32_t>(column.mask_type)}});
  }
  configuration.output_original_data_statistics = synthetic.output_original_data_statistics;
  configuration.epsilon = synthetic.epsilon;
  return configuration;
}

}  // namespace synthetic_detail

using namespace synthetic_detail;  // NOLINT: the helpers of the bodies below

template <typename Node>
Status compile_synthetic_data(const Node& node, const SyntheticDataComputationNode& synthetic, Elements& elements,
                              const WorkerProtocols& worker_protocols, const NodeMapOf<Node>& nodes) {
  const std::uint32_t static_protocol =
      TRY(lookup_worker_protocol(synthetic.static_content_specification_id, worker_protocols));
  const std::string configuration_id = node.id + "_configuration";
  elements.push_back(static_content_element(configuration_id, node.name + "_configuration",
                                            proto::encode_length_delimited(worker_configuration(synthetic)),
                                            static_protocol, synthetic.static_content_specification_id));
  std::vector<std::string> dependencies{configuration_id};

  const std::uint32_t synth_protocol = TRY(lookup_worker_protocol(synthetic.synth_specification_id, worker_protocols));
  auto output = find_node_output(synthetic.dependency, nodes);
  if (!output) return fail(format_no_node_found(synthetic.dependency));
  std::string input = add_node_dependency(std::move(*output), dependencies);

  // The worker reads its settings from /input/config and the data from
  // /input/input; both names are fixed, so no user text becomes a path.
  proto::ContainerTaskConfiguration task;
  task.command = {"generate-synth-data"};
  task.mount_points = {{"config", configuration_id}, {"input", std::move(input)}};
  task.output_path = "/output";
  task.include_logs_on_error = synthetic.enable_logs_on_error;
  task.include_logs_on_success = synthetic.enable_logs_on_success;
  elements.push_back(container_element(node.id + "_container", node.name, std::move(task), std::move(dependencies),
                                       synth_protocol, synthetic.synth_specification_id));
  return ok();
}


}  // namespace tamric::data_science::v4::shared
