// Compiling and verifying one commit of a v9 interactive room: the steps and
// messages of version 4 over the v9 types, node and participant compilers.
// A node a commit adds never forces Spark.
#pragma once

#include <optional>
#include <string_view>

#include "data_science/v6/commit.h"
#include "data_science/v9/commit/history_pin.h"
#include "data_science/v9/context.h"
#include "data_science/v9/documents.h"
#include "data_science/verification_error.h"
#include "data_science/version_compiler.h"
#include "error.h"
#include "proto/configuration_commit.h"

namespace tamric::data_science::v9::commit {

using CommitCompileOutputV9 = CommitCompileOutputOf<DataScienceCommitV9, CommitCompileContextV9>;

// Takes both over; the context is used up either way.
Result<CommitCompileOutputV9> compile(DataScienceCommitV9 commit, CommitCompileContextV9 context);

// Compiles again against the context (a copy the caller passes) and compares.
Result<DataScienceCommitV9, VerificationError> verify(proto::ConfigurationCommit given, DataScienceCommitV9 commit,
                                                      CommitCompileContextV9 context);

// The participant `user` as it stood in the state the pin names (the first
// state with that pin), or nothing when the user was no participant then.
using v6::commit::find_participant_at_history_pin;

}  // namespace tamric::data_science::v9::commit
