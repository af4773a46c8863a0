// The commit compile context of version 4 (the family's record over NodeV2
// and v4 commits), and what a version hands to the compilation steps that
// versions 4 and 5 share.
#pragma once

#include <vector>

#include "data_science/commit_compile_context.h"
#include "data_science/participant.h"
#include "data_science/v4/shared/maps.h"
#include "error.h"
#include "proto/permission.h"

namespace tamric::data_science::v4 {

using CommitHistoryEntryV4 = data_science::CommitHistoryEntryV4;
using CommitCompileContextV4 = data_science::CommitCompileContextV4;

struct VersionCompilers {
  Status (*compile_node)(NodeV2 node, shared::Elements& elements, const shared::WorkerProtocols& worker_protocols,
                         const shared::NodeMap& nodes);
  Status (*compile_participant)(Participant participant, std::vector<proto::Permission> base_permissions,
                                shared::Elements& elements, const shared::NodeMap& nodes);
};

}  // namespace tamric::data_science::v4
