// Compiling and verifying one commit of a v5 interactive room: the steps and
// messages of version 4 over the v5 types.
#pragma once

#include "data_science/v4/commit.h"
#include "data_science/v5/context.h"
#include "data_science/v5/documents.h"

namespace tamric::data_science::v5::commit {

using CommitCompileOutputV5 = CommitCompileOutputOf<DataScienceCommitV5, CommitCompileContextV5>;

Result<CommitCompileOutputV5> compile(DataScienceCommitV5 commit, CommitCompileContextV5 context);

Result<DataScienceCommitV5, VerificationError> verify(proto::ConfigurationCommit given, DataScienceCommitV5 commit,
                                                      CommitCompileContextV5 context);

}  // namespace tamric::data_science::v5::commit
