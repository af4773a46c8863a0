// Compiling and verifying one commit of a v15 interactive room: the steps and
// messages of version 9 over the v15 types. A node a commit adds never
// forces Spark.
#pragma once

#include <optional>
#include <string_view>

#include "data_science/v9/commit.h"
#include "data_science/v15/context.h"
#include "data_science/v15/documents.h"
#include "data_science/verification_error.h"
#include "data_science/version_compiler.h"
#include "error.h"
#include "proto/configuration_commit.h"

namespace tamric::data_science::v15::commit {

using CommitCompileOutputV15 = CommitCompileOutputOf<DataScienceCommitV15, CommitCompileContextV15>;

// Takes both over; the context is used up either way.
Result<CommitCompileOutputV15> compile(DataScienceCommitV15 commit, CommitCompileContextV15 context);

// Compiles again against the context (a copy the caller passes) and compares.
Result<DataScienceCommitV15, VerificationError> verify(proto::ConfigurationCommit given, DataScienceCommitV15 commit,
                                                       CommitCompileContextV15 context);

using v9::commit::find_participant_at_history_pin;

}  // namespace tamric::data_science::v15::commit
