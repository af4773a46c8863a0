// Version 7 compiles nodes as version 6 does, with the table validation
// builder of validation format version 4 writing the validated data set as
// CSV. The shared operations are version 6's.
#pragma once

#include "data_science/v6/shared/node.h"

namespace tamric::data_science::v7::shared {

using v6::shared::add_dependency;
using v6::shared::DependencyTarget;
using v6::shared::dependency_not_found_error;
using v6::shared::dependency_target;
using v6::shared::Elements;
using v6::shared::enclave_specification_not_found_error;
using v6::shared::find_dependency_target;
using v6::shared::known_history_pins;
using v6::shared::node_name_by_id;
using v6::shared::node_not_found_error;
using v6::shared::NodeTableV6;
using v6::shared::resolve_dependency;
using v6::shared::resolve_script_dependencies;
using v6::shared::resolve_table_mappings;
using v6::shared::WorkerProtocols;

Status compile_node(const NodeV6& node, Elements& elements, const WorkerProtocols& worker_protocols,
                    const NodeTableV6& nodes);

}  // namespace tamric::data_science::v7::shared
