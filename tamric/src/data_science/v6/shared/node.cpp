#include "data_science/v6/shared/node.h"

#include <string>
#include <vector>
#include <utility>
#include <variant>

#include "data_science/v6/shared/nodes.h"
#include "data_science/v5/shared/node.h"

namespace tamric::data_science::v6::shared {

Result<proto::DatasetSinkWorkerInput> resolve_dependency(const DatasetSinkInput& input, const NodeTableV6& nodes) {
  proto::DatasetSinkWorkerInput out;
  if (const auto* zip = std::get_if<ZipInputDataType>(&input.input_data_type.value)) {
    proto::DatasetSinkZipSelection selection;
    if (const auto* files = std::get_if<std::vector<std::string>>(&zip->value)) {
      proto::DatasetSinkZipFiles listed;
      for (const auto& file : *files) listed.files.push_back(proto::DatasetSinkZipFile{file, std::nullopt});
      selection.selection = std::move(listed);
    } else {
      selection.selection = proto::DatasetSinkZipAll{};
    }
    out.input_type = std::move(selection);
  } else {
    out.input_type = proto::DatasetSinkRawInput{};
  }
  auto target = find_dependency_target(input.dependency, nodes);
  if (!target) return fail(node_not_found_error(input.dependency));
  out.dependency = std::move(target->output);
  out.dataset_name = input.dataset_name;
  return out;
}

Status compile_node_with(const NodeV6& node, Elements& elements, const WorkerProtocols& worker_protocols,
                         const NodeTableV6& nodes, const TableLeafRule& table_leaf_rule, bool force_spark_validation) {
  if (const auto* computation = std::get_if<ComputationNodeV6>(&node.kind.value)) {
    const auto& kind = computation->kind.value;
    switch (kind.index()) {
      case 7:
        return compile_preview(node, std::get<7>(kind), elements, nodes);
      case 8:
        return compile_import_connector(node, std::get<8>(kind), elements, worker_protocols, nodes);
      case 9:
        return compile_export_connector(node, std::get<9>(kind), elements, worker_protocols, nodes);
      case 10:
        return compile_dataset_sink(node, std::get<10>(kind), elements, worker_protocols, nodes);
      default:  // the kinds NodeV2 knows
        break;
    }
  }
  return v4::shared::compile_node_with(node, elements, worker_protocols, nodes, table_leaf_rule,
                                       force_spark_validation);
}

Status compile_node(const NodeV6& node, Elements& elements, const WorkerProtocols& worker_protocols,
                    const NodeTableV6& nodes) {
  return compile_node_with(node, elements, worker_protocols, nodes, v5::shared::kTableLeafRule, false);
}

}  // namespace tamric::data_science::v6::shared
