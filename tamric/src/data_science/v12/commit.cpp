/*
 * Ties the shared version 4 commit templates to version 12's compiler pair, which compile and
 * verify both use, so a commit is verified by the rules that compiled it.
 */
#include "data_science/v12/commit.h"

#include "data_science/v4/commit_impl.h"
#include "data_science/v12/shared/node.h"
#include "data_science/v9/shared/participant.h"

namespace tamric::data_science::v12::commit {

namespace {
// Version 12's own node compiler; version 9's participants.
constexpr v4::VersionCompilersOf<NodeV9> kVersion{&v12::shared::compile_node, &v9::shared::compile_participant};
}  // namespace

Result<CommitCompileOutputV12> compile(DataScienceCommitV12 commit, CommitCompileContextV12 context) {
  return v4::commit::compile_with(std::move(commit), std::move(context), kVersion);
}

Result<DataScienceCommitV12, VerificationError> verify(proto::ConfigurationCommit given, DataScienceCommitV12 commit,
                                                       CommitCompileContextV12 context) {
  // The context is moved on, so a caller that still needs it for a later commit has to pass a
  // copy.
  return v4::commit::verify_with(std::move(given), std::move(commit), std::move(context), kVersion);
}

}  // namespace tamric::data_science::v12::commit
