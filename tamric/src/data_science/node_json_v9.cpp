// The JSON readers and writer of the generation 9 nodes and commit kinds,
// compiled here once for all the units that read or write them (one file per
// generation, so that no single unit compiles them all).
#include "data_science/commit_kind.h"
#include "data_science/node.h"
#include "json/json.h"

namespace tamric::data_science {

TAMRIC_JSON_COMPILE(NodeV9);
TAMRIC_JSON_COMPILE(DataScienceCommitKindV9);

}  // namespace tamric::data_science
