/*
 * Ties the shared commit steps of v4 to this version's node and participant compilers. Both entry
 * points hand over the same kVersion, so verifying compiles again with exactly the functions that
 * compiling used, and each returns the shared step's result unchanged.
 */
#include "data_science/v14/commit.h"

#include "data_science/v4/commit_impl.h"
#include "data_science/v14/shared/node.h"

namespace tamric::data_science::v14::commit {

namespace {
// Version 14's own node compiler and participants.
constexpr v4::VersionCompilersOf<NodeV9> kVersion{&v14::shared::compile_node, &v14::shared::compile_participant};
}  // namespace

Result<CommitCompileOutputV14> compile(DataScienceCommitV14 commit, CommitCompileContextV14 context) {
  return v4::commit::compile_with(std::move(commit), std::move(context), kVersion);
}

Result<DataScienceCommitV14, VerificationError> verify(proto::ConfigurationCommit given, DataScienceCommitV14 commit,
                                                       CommitCompileContextV14 context) {
  return v4::commit::verify_with(std::move(given), std::move(commit), std::move(context), kVersion);
}

}  // namespace tamric::data_science::v14::commit
