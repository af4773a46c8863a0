/*
 * Binds version 4's commit routines to NodeV6 and the v6 node compiler. One table serves compiling
 * and verifying, which keeps the recompiled commit comparable with the given one.
 */
#include "data_science/v6/commit.h"

#include "data_science/v4/commit_impl.h"
#include "data_science/v6/shared/node.h"
#include "data_science/v6/shared/participant.h"

namespace tamric::data_science::v6::commit {

namespace {
// The node type is spelled out in the table and again in the wrapper; the two must agree for the
// function pointers to fit.
constexpr v4::VersionCompilersOf<NodeV6> kVersion{
    &v4::never_forcing_spark<NodeV6, &shared::compile_node>, &shared::compile_participant};
}  // namespace

Result<CommitCompileOutputV6> compile(DataScienceCommitV6 commit, CommitCompileContextV6 context) {
  return v4::commit::compile_with(std::move(commit), std::move(context), kVersion);
}

Result<DataScienceCommitV6, VerificationError> verify(proto::ConfigurationCommit given, DataScienceCommitV6 commit,
                                                      CommitCompileContextV6 context) {
  return v4::commit::verify_with(std::move(given), std::move(commit), std::move(context), kVersion);
}

}  // namespace tamric::data_science::v6::commit
