// The codec of ConfigurationCommit, compiled here once for every unit that
// encodes, decodes or compares it.
#include "proto/configuration_commit.h"

namespace tamric::proto {

TAMRIC_PROTO_COMPILE(ConfigurationCommit);

}  // namespace tamric::proto
