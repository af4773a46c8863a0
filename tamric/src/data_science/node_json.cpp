// The JSON readers and writer of the nodes and commit kinds of every
// generation, compiled here once for all the units that read or write them.
#include "data_science/commit_kind.h"
#include "data_science/node.h"
#include "json/json.h"

namespace tamric::data_science {

TAMRIC_JSON_COMPILE(NodeV2);
TAMRIC_JSON_COMPILE(NodeV6);
TAMRIC_JSON_COMPILE(NodeV9);
TAMRIC_JSON_COMPILE(DataScienceCommitKindV2);
TAMRIC_JSON_COMPILE(DataScienceCommitKindV6);
TAMRIC_JSON_COMPILE(DataScienceCommitKindV9);

}  // namespace tamric::data_science
