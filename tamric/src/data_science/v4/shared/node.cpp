/*
 * Instantiates the shared node templates for NodeV2 and NodeV6, so that units including only
 * node.h can link to them, and supplies the version 4 entry point. That entry point runs the
 * shared compiler with a table leaf rule that names only the builder; the rule's defaults do the
 * rest.
 */
#include "data_science/v4/shared/node_impl.h"

#include "validation/v2/mod.h"

namespace tamric::data_science::v4::shared {

namespace {

// Adapts the v2 builder to the ValidationBuilder signature; the two flags are unnamed because that
// builder takes neither.
Status build_v2_validation_node(validation::shared::ElementList elements, std::string_view table_id,
                                std::string_view input_node_id,
                                const validation_config::ValidationConfigV0& validation_config,
                                std::string_view static_content_specification_id,
                                std::uint32_t static_content_worker_protocol, std::string_view python_specification_id,
                                std::uint32_t python_worker_protocol, bool /*force_spark_validation*/,
                                bool /*drop_invalid_rows*/) {
  return validation::v2::build_validation_node(elements, table_id, input_node_id, validation_config,
                                               static_content_specification_id, static_content_worker_protocol,
                                               python_specification_id, python_worker_protocol);
}

}  // namespace

Status compile_node(const NodeV2& node, Elements& elements, const WorkerProtocols& worker_protocols, const NodeMap& nodes) {
  return compile_node_with(node, elements, worker_protocols, nodes, TableLeafRule{&build_v2_validation_node}, false);
}

std::string add_node_dependency(NodeOutput output, std::vector<std::string>& dependencies) {
  // Copied, not moved, because the same string is returned below. For a table leaf "t" the list
  // gains "t_validation", then "t_validation_check", and "t_validation" is returned.
  dependencies.push_back(output.output);
  for (auto& extra : output.extra_dependencies) dependencies.push_back(std::move(extra));
  return std::move(output.output);
}

// The two node generations that versions 4 to 8 compile; NodeV9's are the
// version 9 node compiler's.
TAMRIC_DS_V4_NODE_FUNCTIONS(NodeV2);
TAMRIC_DS_V4_NODE_FUNCTIONS(NodeV6);

}  // namespace tamric::data_science::v4::shared
