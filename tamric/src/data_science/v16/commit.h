// Compiling and verifying one commit of a v16 interactive room: the steps and
// messages of version 9 over the v16 types. A node a commit adds never
// forces Spark.
#pragma once

#include <optional>
#include <string_view>

#include "data_science/v9/commit.h"
#include "data_science/v16/context.h"
#include "data_science/v16/documents.h"
#include "data_science/verification_error.h"
#include "data_science/version_compiler.h"
#include "error.h"
#include "proto/configuration_commit.h"

namespace tamric::data_science::v16::commit {

using CommitCompileOutputV16 = CommitCompileOutputOf<DataScienceCommitV16, CommitCompileContextV16>;

// Takes both over; the context is used up either way.
Result<CommitCompileOutputV16> compile(DataScienceCommitV16 commit, CommitCompileContextV16 context);

// Compiles again against the context (a copy the caller passes) and compares.
Result<DataScienceCommitV16, VerificationError> verify(proto::ConfigurationCommit given, DataScienceCommitV16 commit,
                                                       CommitCompileContextV16 context);

using v9::commit::find_participant_at_history_pin;

}  // namespace tamric::data_science::v16::commit
