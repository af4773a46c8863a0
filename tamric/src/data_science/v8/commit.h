// Compiling and verifying one commit of a v8 interactive room: the steps and
// messages of version 4 over the v8 types and node compiler. A node a commit
// adds never forces Spark.
#pragma once

#include <optional>
#include <string_view>

#include "data_science/v6/commit.h"
#include "data_science/v8/context.h"
#include "data_science/v8/documents.h"
#include "data_science/verification_error.h"
#include "data_science/version_compiler.h"
#include "error.h"
#include "proto/configuration_commit.h"

namespace tamric::data_science::v8::commit {

using CommitCompileOutputV8 = CommitCompileOutputOf<DataScienceCommitV8, CommitCompileContextV8>;

// Takes both over; the context is used up either way.
Result<CommitCompileOutputV8> compile(DataScienceCommitV8 commit, CommitCompileContextV8 context);

// Compiles again against the context (a copy the caller passes) and compares.
Result<DataScienceCommitV8, VerificationError> verify(proto::ConfigurationCommit given, DataScienceCommitV8 commit,
                                                      CommitCompileContextV8 context);

using v6::commit::find_participant_at_history_pin;

}  // namespace tamric::data_science::v8::commit
