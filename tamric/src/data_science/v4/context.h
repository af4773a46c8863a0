// The state that passes from a room compilation to its first commit
// compilation and from each commit compilation to the next, for versions 4
// and 5 (which differ only in the commit type they hold).
#pragma once

#include <string>
#include <vector>

#include "data_science/participant.h"
#include "data_science/v4/documents.h"
#include "data_science/v4/shared/maps.h"
#include "error.h"
#include "proto/configuration_commit.h"
#include "proto/permission.h"

namespace tamric::data_science::v4 {

template <typename Commit>
struct CommitHistoryEntryOf {
  Commit commit;  // as it was passed in
  proto::ConfigurationCommit configuration_commit;
  shared::ParticipantIndex participants_by_user;  // the participants after this commit
  std::string history_pin;                        // 32 bytes: the state ending with this commit
};

template <typename Commit>
struct CommitCompileContextOf {
  shared::NodeMap nodes;
  shared::WorkerProtocols worker_protocols;
  std::vector<Participant> participants;           // as of the latest state, in the order added
  shared::ParticipantIndex participants_by_user;  // the initial configuration's; never changed by commits
  std::vector<CommitHistoryEntryOf<Commit>> history;
  bool enable_development = false;
  bool interactive = false;
};

using CommitHistoryEntryV4 = CommitHistoryEntryOf<DataScienceCommitV4>;
using CommitCompileContextV4 = CommitCompileContextOf<DataScienceCommitV4>;

// What a version hands to the compilation steps it shares with version 4.
struct VersionCompilers {
  Status (*compile_node)(NodeV2 node, shared::Elements& elements, const shared::WorkerProtocols& worker_protocols,
                         const shared::NodeMap& nodes);
  Status (*compile_participant)(Participant participant, std::vector<proto::Permission> base_permissions,
                                shared::Elements& elements, const shared::NodeMap& nodes);
};

}  // namespace tamric::data_science::v4
