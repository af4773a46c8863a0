// Compiling and verifying one commit of a v4 interactive room against the
// commit compile context of its room.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data_science/v4/context.h"
#include "data_science/v4/documents.h"
#include "data_science/v4/verification_error.h"
#include "error.h"
#include "proto/configuration_commit.h"

namespace tamric::data_science::v4::commit {

template <typename Commit>
struct CommitCompileOutputOf {
  Commit commit;  // handed back as it was passed in
  proto::ConfigurationCommit configuration_commit;
  CommitCompileContextOf<Commit> context;  // the next context
};
using CommitCompileOutputV4 = CommitCompileOutputOf<DataScienceCommitV4>;

// SHA-256 of the room id, then the pin of every history entry.
std::vector<std::string> known_history_pins(const CommitCompileContextV4& context, std::string_view room_id);

// The user as the pinned state knew them (nothing when they were no
// participant then), or "History pin does not refer to an existing history".
Result<std::optional<Participant>> resolve_history_pin(const CommitCompileContextV4& context,
                                                       std::string_view room_id, std::string_view pin,
                                                       std::string_view user);

// SHA-256 over the room id and the digests of every history entry's commit
// and of the new one: the new pin always extends the latest state.
std::string compute_history_pin(std::string_view room_id, const std::vector<CommitHistoryEntryV4>& history,
                                const proto::ConfigurationCommit& commit);

// Takes both over; the context is used up either way.
Result<CommitCompileOutputV4> compile(DataScienceCommitV4 commit, CommitCompileContextV4 context);

// Compiles again against the context (a copy the caller passes) and compares.
Result<DataScienceCommitV4, VerificationError> verify(proto::ConfigurationCommit given, DataScienceCommitV4 commit,
                                                      CommitCompileContextV4 context);

}  // namespace tamric::data_science::v4::commit
