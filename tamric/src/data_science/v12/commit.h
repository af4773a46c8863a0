// Compiling and verifying one commit of a v12 interactive room: the steps and
// messages of version 9 over the v12 types. A node a commit adds never
// forces Spark.
#pragma once

#include <optional>
#include <string_view>

#include "data_science/v9/commit.h"
#include "data_science/v12/context.h"
#include "data_science/v12/documents.h"
#include "data_science/verification_error.h"
#include "data_science/version_compiler.h"
#include "error.h"
#include "proto/configuration_commit.h"

namespace tamric::data_science::v12::commit {

using CommitCompileOutputV12 = CommitCompileOutputOf<DataScienceCommitV12, CommitCompileContextV12>;

// Takes both over; the context is used up either way.
Result<CommitCompileOutputV12> compile(DataScienceCommitV12 commit, CommitCompileContextV12 context);

// Compiles again against the context (a copy the caller passes) and compares.
Result<DataScienceCommitV12, VerificationError> verify(proto::ConfigurationCommit given, DataScienceCommitV12 commit,
                                                       CommitCompileContextV12 context);

using v9::commit::find_participant_at_history_pin;

}  // namespace tamric::data_science::v12::commit
