/*
 * Ties the shared version 4 commit templates to version 13's compiler pair; compile and verify
 * differ only in the template they call and in the given commit that verify compares with.
 */
#include "data_science/v13/commit.h"

#include "data_science/v4/commit_impl.h"
#include "data_science/v13/shared/node.h"
#include "data_science/v9/shared/participant.h"

namespace tamric::data_science::v13::commit {

namespace {
// Version 13's own node compiler; version 9's participants.
constexpr v4::VersionCompilersOf<NodeV9> kVersion{&v13::shared::compile_node, &v9::shared::compile_participant};
}  // namespace

Result<CommitCompileOutputV13> compile(DataScienceCommitV13 commit, CommitCompileContextV13 context) {
  // Commit and context are both moved, so neither by-value parameter is copied a second time on
  // its way into the template.
  return v4::commit::compile_with(std::move(commit), std::move(context), kVersion);
}

Result<DataScienceCommitV13, VerificationError> verify(proto::ConfigurationCommit given, DataScienceCommitV13 commit,
                                                       CommitCompileContextV13 context) {
  return v4::commit::verify_with(std::move(given), std::move(commit), std::move(context), kVersion);
}

}  // namespace tamric::data_science::v13::commit
