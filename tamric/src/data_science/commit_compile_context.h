// What earlier compilations of a data science room learned about it: the
// value that every room compile and commit compile returns and every commit
// compile and commit verification takes. In memory only, never serialised.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

#include "codec/sha256.h"
#include "data_science/commit.h"
#include "data_science/node.h"
#include "data_science/participant.h"
#include "data_science/shared/enclave_specification.h"
#include "data_science/shared/node_map.h"
#include "data_science/shared/participants.h"
#include "data_science/shared/shared_list.h"
#include "data_science/version.h"
#include "proto/configuration_commit.h"

namespace tamric::data_science {

// One compiled commit of the room's history.
template <typename Commit>
struct CommitHistoryEntryOf {
  Commit commit;                               // the high-level commit as compiled
  proto::ConfigurationCommit configuration_commit;
  shared::ParticipantsByUser participants_by_user;  // the participants after the commit
  codec::Sha256Digest history_pin{};           // the pin of the state after the commit
  // The digest of configuration_commit's encoding, kept so that later pins
  // need not encode the history again; computed from it when not set.
  std::optional<codec::Sha256Digest> commit_digest{};
};

template <typename Node, typename Commit>
struct CommitCompileContextOf {
  using node_type = Node;
  using commit_type = Commit;
  using history_entry_type = CommitHistoryEntryOf<Commit>;
  static constexpr std::size_t version_index = Commit::version_index;

  // The initial configuration's nodes, then each node a commit added.
  shared::NodeMap<Node> nodes;
  // From the configuration's and then each commit's enclave specifications.
  shared::WorkerProtocols worker_protocols;
  // The configuration's participants in input order, with the permissions
  // later commits recorded.
  shared::ParticipantList participants;
  // The configuration's participants: the state that the pin of the initial
  // configuration names.
  shared::ParticipantsByUser participants_by_user;
  // One entry per compiled commit, in compile order.
  shared::SharedList<history_entry_type> history;
  bool enable_development = false;
  // False when built from a static room.
  bool interactive = false;
};

using CommitHistoryEntryV4 = CommitHistoryEntryOf<DataScienceCommitV4>;
using CommitHistoryEntryV5 = CommitHistoryEntryOf<DataScienceCommitV5>;
using CommitHistoryEntryV6 = CommitHistoryEntryOf<DataScienceCommitV6>;
using CommitHistoryEntryV7 = CommitHistoryEntryOf<DataScienceCommitV7>;
using CommitHistoryEntryV8 = CommitHistoryEntryOf<DataScienceCommitV8>;
using CommitHistoryEntryV9 = CommitHistoryEntryOf<DataScienceCommitV9>;
using CommitHistoryEntryV10 = CommitHistoryEntryOf<DataScienceCommitV10>;
using CommitHistoryEntryV11 = CommitHistoryEntryOf<DataScienceCommitV11>;
using CommitHistoryEntryV12 = CommitHistoryEntryOf<DataScienceCommitV12>;
using CommitHistoryEntryV13 = CommitHistoryEntryOf<DataScienceCommitV13>;
using CommitHistoryEntryV14 = CommitHistoryEntryOf<DataScienceCommitV14>;
using CommitHistoryEntryV15 = CommitHistoryEntryOf<DataScienceCommitV15>;
using CommitHistoryEntryV16 = CommitHistoryEntryOf<DataScienceCommitV16>;

using CommitCompileContextV4 = CommitCompileContextOf<NodeV2, DataScienceCommitV4>;
using CommitCompileContextV5 = CommitCompileContextOf<NodeV2, DataScienceCommitV5>;
using CommitCompileContextV6 = CommitCompileContextOf<NodeV6, DataScienceCommitV6>;
using CommitCompileContextV7 = CommitCompileContextOf<NodeV6, DataScienceCommitV7>;
using CommitCompileContextV8 = CommitCompileContextOf<NodeV6, DataScienceCommitV8>;
using CommitCompileContextV9 = CommitCompileContextOf<NodeV9, DataScienceCommitV9>;
using CommitCompileContextV10 = CommitCompileContextOf<NodeV9, DataScienceCommitV10>;
using CommitCompileContextV11 = CommitCompileContextOf<NodeV9, DataScienceCommitV11>;
using CommitCompileContextV12 = CommitCompileContextOf<NodeV9, DataScienceCommitV12>;
using CommitCompileContextV13 = CommitCompileContextOf<NodeV9, DataScienceCommitV13>;
using CommitCompileContextV14 = CommitCompileContextOf<NodeV9, DataScienceCommitV14>;
using CommitCompileContextV15 = CommitCompileContextOf<NodeV9, DataScienceCommitV15>;
using CommitCompileContextV16 = CommitCompileContextOf<NodeV9, DataScienceCommitV16>;

// The versioned context: alternative I holds the context of format version
// index I. The Python module holds, copies and passes it whole. A copy shares
// the nodes and participants (which never change once shared), so it costs
// the history and the number of participants, not the room's node count.
struct CommitCompileContext {
  using Value = std::variant<CommitCompileContextV4, CommitCompileContextV5, CommitCompileContextV6,
                             CommitCompileContextV7, CommitCompileContextV8, CommitCompileContextV9,
                             CommitCompileContextV10, CommitCompileContextV11, CommitCompileContextV12,
                             CommitCompileContextV13, CommitCompileContextV14, CommitCompileContextV15,
                             CommitCompileContextV16>;
  Value value;

  // Declared here and defined in dispatch.cpp, which makes the contexts:
  // copying, moving or destroying a variant over thirteen versions' contexts
  // generates thousands of functions, which every unit that does it would
  // otherwise compile again.
  CommitCompileContext();
  CommitCompileContext(Value value);  // NOLINT: converts, as the aggregate did
  CommitCompileContext(const CommitCompileContext& other);
  CommitCompileContext(CommitCompileContext&& other) noexcept(std::is_nothrow_move_constructible_v<Value>);
  CommitCompileContext& operator=(const CommitCompileContext& other);
  CommitCompileContext& operator=(CommitCompileContext&& other) noexcept(std::is_nothrow_move_assignable_v<Value>);
  ~CommitCompileContext();

  std::size_t version_index() const { return value.index(); }
  // A copy that shares what never changes; changing the copy leaves this one
  // as it was.
  CommitCompileContext copy() const { return *this; }
};

static_assert(std::variant_size_v<CommitCompileContext::Value> == kVersionCount);

}  // namespace tamric::data_science
