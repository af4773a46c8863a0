// The node conversion of the v8 -> v9 upgrade step: a NodeV6 becomes the
// NodeV9 of the same meaning.
#pragma once

#include <vector>

#include "data_science/node.h"

namespace tamric::data_science::v8::data_room {

// Id, name and leaves carry over; a computation keeps its kind (never
// becoming an environment). Scripting languages take their V9 form (python
// without a custom virtual environment), connectors their V9 kinds, and an
// export connector's credentials node becomes the "user" credentials
// dependency.
NodeV9 upgrade_node(NodeV6 node);

// The nodes of a configuration, in list order.
std::vector<NodeV9> upgrade_nodes(std::vector<NodeV6> nodes);

}  // namespace tamric::data_science::v8::data_room
