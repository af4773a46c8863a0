// The special members of the node kinds' unions, compiled here once (see
// union_members.h).
#include "data_science/computation_kind.h"
#include "data_science/leaf.h"
#include "data_science/union_members.h"

namespace tamric::data_science {

TAMRIC_UNION_MEMBERS_DEFINED(LeafNodeKindV2)
TAMRIC_UNION_MEMBERS_DEFINED(ComputationNodeKindV2)
TAMRIC_UNION_MEMBERS_DEFINED(ComputationNodeKindV6)
TAMRIC_UNION_MEMBERS_DEFINED(ComputationNodeKindV9)

}  // namespace tamric::data_science
