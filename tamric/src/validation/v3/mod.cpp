/*
 * Forwards to version 2 without changing an argument, so both versions place the same nodes with
 * the same script and command.
 */
#include "validation/v3/mod.h"

#include "validation/v2/mod.h"

namespace tamric::validation::v3 {

Status build_validation_node(shared::ElementList elements, std::string_view table_id,
                             std::string_view input_node_id, shared::ValidationConfigArg validation_config,
                             std::string_view static_content_specification_id,
                             std::uint32_t static_content_worker_protocol, std::string_view python_specification_id,
                             std::uint32_t python_worker_protocol) {
  // A change to version 2's builder, traits or command therefore changes this version as well.
  return v2::build_validation_node(elements, table_id, input_node_id, validation_config,
                                   static_content_specification_id, static_content_worker_protocol,
                                   python_specification_id, python_worker_protocol);
}

}  // namespace tamric::validation::v3
