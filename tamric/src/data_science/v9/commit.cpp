/*
 * Binds the version 4 commit steps to the NodeV9 node and participant compilers. Both entry points
 * move their by-value arguments on and pass the same kVersion, so verify compiles a commit again
 * by the rules that compile applies.
 */
#include "data_science/v9/commit.h"

#include "data_science/v4/commit_impl.h"
#include "data_science/v9/shared/node.h"
#include "data_science/v9/shared/participant.h"

namespace tamric::data_science::v9::commit {

namespace {
constexpr v4::VersionCompilersOf<NodeV9> kVersion{&shared::compile_node, &shared::compile_participant};
}  // namespace

Result<CommitCompileOutputV9> compile(DataScienceCommitV9 commit, CommitCompileContextV9 context) {
  return v4::commit::compile_with(std::move(commit), std::move(context), kVersion);
}

Result<DataScienceCommitV9, VerificationError> verify(proto::ConfigurationCommit given, DataScienceCommitV9 commit,
                                                      CommitCompileContextV9 context) {
  return v4::commit::verify_with(std::move(given), std::move(commit), std::move(context), kVersion);
}

}  // namespace tamric::data_science::v9::commit
