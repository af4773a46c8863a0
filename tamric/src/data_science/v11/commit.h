// Compiling and verifying one commit of a v11 interactive room: the steps and
// messages of version 9 over the v11 types. A node a commit adds never
// forces Spark.
#pragma once

#include <optional>
#include <string_view>

#include "data_science/v9/commit.h"
#include "data_science/v11/context.h"
#include "data_science/v11/documents.h"
#include "data_science/verification_error.h"
#include "data_science/version_compiler.h"
#include "error.h"
#include "proto/configuration_commit.h"

namespace tamric::data_science::v11::commit {

using CommitCompileOutputV11 = CommitCompileOutputOf<DataScienceCommitV11, CommitCompileContextV11>;

// Takes both over; the context is used up either way.
Result<CommitCompileOutputV11> compile(DataScienceCommitV11 commit, CommitCompileContextV11 context);

// Compiles again against the context (a copy the caller passes) and compares.
Result<DataScienceCommitV11, VerificationError> verify(proto::ConfigurationCommit given, DataScienceCommitV11 commit,
                                                       CommitCompileContextV11 context);

using v9::commit::find_participant_at_history_pin;

}  // namespace tamric::data_science::v11::commit
