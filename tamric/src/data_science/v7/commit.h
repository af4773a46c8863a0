// Compiling and verifying one commit of a v7 interactive room: the steps and
// messages of version 4 over the v7 types and node compiler.
#pragma once

#include "data_science/v7/context.h"
#include "data_science/v7/documents.h"
#include "data_science/verification_error.h"
#include "data_science/version_compiler.h"
#include "error.h"
#include "proto/configuration_commit.h"

namespace tamric::data_science::v7::commit {

using CommitCompileOutputV7 = CommitCompileOutputOf<DataScienceCommitV7, CommitCompileContextV7>;

// Takes both over; the context is used up either way.
Result<CommitCompileOutputV7> compile(DataScienceCommitV7 commit, CommitCompileContextV7 context);

// Compiles again against the context (a copy the caller passes) and compares.
Result<DataScienceCommitV7, VerificationError> verify(proto::ConfigurationCommit given, DataScienceCommitV7 commit,
                                                      CommitCompileContextV7 context);

}  // namespace tamric::data_science::v7::commit
