// Version 5 compiles nodes as version 4 does, with the table validation
// builder of validation format version 3.
#pragma once

#include "data_science/v4/shared/node.h"

namespace tamric::data_science::v5::shared {

using v4::shared::add_node_dependency;
using v4::shared::dependency_mount_points;
using v4::shared::find_node_output;
using v4::shared::node_output;
using v4::shared::NodeOutput;
using v4::shared::resolve_dependency_outputs;
using v4::shared::resolve_table_mappings;

// Table leaves validated by validation format version 3, both enclaves on
// the python specification's protocol; version 6 keeps it.
extern const v4::shared::TableLeafRule kTableLeafRule;

Status compile_node(const NodeV2& node, v4::shared::Elements& elements, const v4::shared::WorkerProtocols& worker_protocols,
                    const v4::shared::NodeMap& nodes);

}  // namespace tamric::data_science::v5::shared
