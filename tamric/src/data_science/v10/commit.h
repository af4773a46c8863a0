// Compiling and verifying one commit of a v10 interactive room: the steps and
// messages of version 9 over the v10 types. A node a commit adds never
// forces Spark.
#pragma once

#include <optional>
#include <string_view>

#include "data_science/v9/commit.h"
#include "data_science/v10/context.h"
#include "data_science/v10/documents.h"
#include "data_science/verification_error.h"
#include "data_science/version_compiler.h"
#include "error.h"
#include "proto/configuration_commit.h"

namespace tamric::data_science::v10::commit {

using CommitCompileOutputV10 = CommitCompileOutputOf<DataScienceCommitV10, CommitCompileContextV10>;

// Takes both over; the context is used up either way.
Result<CommitCompileOutputV10> compile(DataScienceCommitV10 commit, CommitCompileContextV10 context);

// Compiles again against the context (a copy the caller passes) and compares.
Result<DataScienceCommitV10, VerificationError> verify(proto::ConfigurationCommit given, DataScienceCommitV10 commit,
                                                       CommitCompileContextV10 context);

using v9::commit::find_participant_at_history_pin;

}  // namespace tamric::data_science::v10::commit
