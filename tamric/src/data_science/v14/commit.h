// Compiling and verifying one commit of a v14 interactive room: the steps and
// messages of version 9 over the v14 types. A node a commit adds never
// forces Spark.
#pragma once

#include <optional>
#include <string_view>

#include "data_science/v9/commit.h"
#include "data_science/v14/context.h"
#include "data_science/v14/documents.h"
#include "data_science/verification_error.h"
#include "data_science/version_compiler.h"
#include "error.h"
#include "proto/configuration_commit.h"

namespace tamric::data_science::v14::commit {

using CommitCompileOutputV14 = CommitCompileOutputOf<DataScienceCommitV14, CommitCompileContextV14>;

// Takes both over; the context is used up either way.
Result<CommitCompileOutputV14> compile(DataScienceCommitV14 commit, CommitCompileContextV14 context);

// Compiles again against the context (a copy the caller passes) and compares.
Result<DataScienceCommitV14, VerificationError> verify(proto::ConfigurationCommit given, DataScienceCommitV14 commit,
                                                       CommitCompileContextV14 context);

using v9::commit::find_participant_at_history_pin;

}  // namespace tamric::data_science::v14::commit
