// The collections that the compilers of versions 4 to 7 build and consult:
// the family's maps, keyed as the commit compile context keeps them.
#pragma once

#include <vector>

#include "data_science/node.h"
#include "data_science/shared/enclave_specification.h"
#include "data_science/shared/node_map.h"
#include "data_science/shared/participants.h"
#include "proto/data_room.h"
#include "validation/shared/element_list.h"
#include "validation_config/validation_config.h"

namespace tamric::data_science::v4::shared {

// Grows by appending only; its order is the compiled room's. The index of its
// ids serves the table leaves' sub-graphs, which look up shared nodes.
struct Elements : std::vector<proto::ConfigurationElement> {
  validation::shared::ElementIndex ids;
  // The validation configuration of the table leaf being compiled, kept from
  // table to table so that its columns reuse their memory.
  validation_config::ValidationConfigV0 table_validation;
};
// Node id -> node; a repeated id keeps the later node. Versions 4 and 5 hold
// NodeV2, versions 6 and 7 NodeV6; one implementation serves both.
template <typename Node>
using NodeMapOf = data_science::shared::NodeMap<Node>;
using NodeMap = NodeMapOf<NodeV2>;
// Enclave specification id -> worker protocol.
using WorkerProtocols = data_science::shared::WorkerProtocols;
// User -> participant; a repeated user keeps the later participant.
using ParticipantIndex = data_science::shared::ParticipantsByUser;

}  // namespace tamric::data_science::v4::shared
