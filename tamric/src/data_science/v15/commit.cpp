/*
 * Connects the commit steps of v4 to version 15's node and participant compilers. Compiling and
 * verifying take the same kVersion, so a commit is checked with the compilers that produce it;
 * commit and context are moved through, and the result comes back as is.
 */
#include "data_science/v15/commit.h"

#include "data_science/v4/commit_impl.h"
#include "data_science/v15/shared/node.h"

namespace tamric::data_science::v15::commit {

namespace {
// Version 15's own node compiler and participants.
constexpr v4::VersionCompilersOf<NodeV9> kVersion{&v15::shared::compile_node, &v15::shared::compile_participant};
}  // namespace

Result<CommitCompileOutputV15> compile(DataScienceCommitV15 commit, CommitCompileContextV15 context) {
  return v4::commit::compile_with(std::move(commit), std::move(context), kVersion);
}

Result<DataScienceCommitV15, VerificationError> verify(proto::ConfigurationCommit given, DataScienceCommitV15 commit,
                                                       CommitCompileContextV15 context) {
  return v4::commit::verify_with(std::move(given), std::move(commit), std::move(context), kVersion);
}

}  // namespace tamric::data_science::v15::commit
