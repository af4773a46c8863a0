// Compiling and verifying one commit of a v13 interactive room: the steps and
// messages of version 9 over the v13 types. A node a commit adds never
// forces Spark.
#pragma once

#include <optional>
#include <string_view>

#include "data_science/v9/commit.h"
#include "data_science/v13/context.h"
#include "data_science/v13/documents.h"
#include "data_science/verification_error.h"
#include "data_science/version_compiler.h"
#include "error.h"
#include "proto/configuration_commit.h"

namespace tamric::data_science::v13::commit {

using CommitCompileOutputV13 = CommitCompileOutputOf<DataScienceCommitV13, CommitCompileContextV13>;

// Takes both over; the context is used up either way.
Result<CommitCompileOutputV13> compile(DataScienceCommitV13 commit, CommitCompileContextV13 context);

// Compiles again against the context (a copy the caller passes) and compares.
Result<DataScienceCommitV13, VerificationError> verify(proto::ConfigurationCommit given, DataScienceCommitV13 commit,
                                                       CommitCompileContextV13 context);

using v9::commit::find_participant_at_history_pin;

}  // namespace tamric::data_science::v13::commit
