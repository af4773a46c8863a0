/*
 * Binds version 4's commit routines to the v5 node compiler and NodeV2. Compiling and verifying
 * pass the same table, so a commit is checked by the very compilers that build it.
 */
#include "data_science/v5/commit.h"

#include "data_science/v4/commit_impl.h"
#include "data_science/v5/shared/node.h"
#include "data_science/v5/shared/participant.h"

namespace tamric::data_science::v5::commit {

namespace {
// The table's field type selects which instance of the compile_participant template has its
// address taken here.
constexpr v4::VersionCompilers kVersion{
    &v4::never_forcing_spark<NodeV2, &shared::compile_node>, &shared::compile_participant};
}  // namespace

Result<CommitCompileOutputV5> compile(DataScienceCommitV5 commit, CommitCompileContextV5 context) {
  return v4::commit::compile_with(std::move(commit), std::move(context), kVersion);
}

Result<DataScienceCommitV5, VerificationError> verify(proto::ConfigurationCommit given, DataScienceCommitV5 commit,
                                                      CommitCompileContextV5 context) {
  return v4::commit::verify_with(std::move(given), std::move(commit), std::move(context), kVersion);
}

}  // namespace tamric::data_science::v5::commit
