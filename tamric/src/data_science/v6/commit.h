// Compiling and verifying one commit of a v6 interactive room: the steps and
// messages of version 4 over the v6 types and node compiler.
#pragma once

#include <optional>
#include <string_view>

#include "data_science/v4/commit/history_pin.h"
#include "data_science/v6/context.h"
#include "data_science/v6/documents.h"
#include "data_science/verification_error.h"
#include "data_science/version_compiler.h"
#include "error.h"
#include "proto/configuration_commit.h"

namespace tamric::data_science::v6::commit {

using CommitCompileOutputV6 = CommitCompileOutputOf<DataScienceCommitV6, CommitCompileContextV6>;

// Takes both over; the context is used up either way.
Result<CommitCompileOutputV6> compile(DataScienceCommitV6 commit, CommitCompileContextV6 context);

// Compiles again against the context (a copy the caller passes) and compares.
Result<DataScienceCommitV6, VerificationError> verify(proto::ConfigurationCommit given, DataScienceCommitV6 commit,
                                                      CommitCompileContextV6 context);

// The participant `user` as it stood in the state the pin names, or nothing
// when the user was no participant then; "History pin does not refer to an
// existing history" for a pin naming no state. Version 4's operation, for the
// contexts of version 6 and later.
template <typename Context>
Result<std::optional<Participant>> find_participant_at_history_pin(const Context& context, std::string_view room_id,
                                                                   std::string_view pin, std::string_view user) {
  return v4::commit::resolve_history_pin(context, room_id, pin, user);
}

}  // namespace tamric::data_science::v6::commit
