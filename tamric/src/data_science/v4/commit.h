// Compiling and verifying one commit of a v4 interactive room against the
// commit compile context of its room.
#pragma once


#include "data_science/v4/context.h"
#include "data_science/v4/documents.h"
#include "data_science/verification_error.h"
#include "data_science/version_compiler.h"
#include "error.h"
#include "proto/configuration_commit.h"

namespace tamric::data_science::v4::commit {

using CommitCompileOutputV4 = CommitCompileOutputOf<DataScienceCommitV4, CommitCompileContextV4>;

// Takes both over; the context is used up either way.
Result<CommitCompileOutputV4> compile(DataScienceCommitV4 commit, CommitCompileContextV4 context);

// Compiles again against the context (a copy the caller passes) and compares.
Result<DataScienceCommitV4, VerificationError> verify(proto::ConfigurationCommit given, DataScienceCommitV4 commit,
                                                      CommitCompileContextV4 context);

}  // namespace tamric::data_science::v4::commit
