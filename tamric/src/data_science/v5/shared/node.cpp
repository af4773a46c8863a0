/*
 * Supplies version 5's node compiler by plugging the version 3 validation builder into version 4's
 * node compilation. The rule object carries the builder as a function pointer, which is how table
 * leaves reach it.
 */
#include "data_science/v5/shared/node.h"

#include "validation/v3/mod.h"

namespace tamric::data_science::v5::shared {

namespace {

// Adapts the version 3 builder to the signature the rule expects: the two trailing flags are
// accepted and dropped, so neither can influence the validation node built here.
Status build_v3_validation_node(validation::shared::ElementList elements, std::string_view table_id,
                                std::string_view input_node_id,
                                const validation_config::ValidationConfigV0& validation_config,
                                std::string_view static_content_specification_id,
                                std::uint32_t static_content_worker_protocol, std::string_view python_specification_id,
                                std::uint32_t python_worker_protocol, bool /*force_spark_validation*/,
                                bool /*drop_invalid_rows*/) {
  return validation::v3::build_validation_node(elements, table_id, input_node_id, validation_config,
                                               static_content_specification_id, static_content_worker_protocol,
                                               python_specification_id, python_worker_protocol);
}

}  // namespace

const v4::shared::TableLeafRule kTableLeafRule{&build_v3_validation_node};

Status compile_node(const NodeV2& node, v4::shared::Elements& elements, const v4::shared::WorkerProtocols& worker_protocols,
                    const v4::shared::NodeMap& nodes) {
  // The final false is fixed for each node, since this signature gives callers no way to choose
  // it.
  return v4::shared::compile_node_with(node, elements, worker_protocols, nodes, kTableLeafRule, false);
}

}  // namespace tamric::data_science::v5::shared
