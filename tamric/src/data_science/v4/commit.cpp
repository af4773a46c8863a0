/*
 * Instantiates the shared commit steps for version 4, whose nodes are NodeV2. Compile and verify
 * go through one compiler pair, so both build a commit's elements alike.
 */
#include "data_science/v4/commit.h"

#include "data_science/v4/commit_impl.h"
#include "data_science/v4/shared/node.h"
#include "data_science/v4/shared/participant.h"

namespace tamric::data_science::v4::commit {

namespace {
// Version 4's node compiler has no Spark argument; the adapter takes the flag that the shared
// steps pass and drops it.
constexpr VersionCompilers kVersion{&never_forcing_spark<NodeV2, &shared::compile_node>,
                                     &shared::compile_participant};
}  // namespace

Result<CommitCompileOutputV4> compile(DataScienceCommitV4 commit, CommitCompileContextV4 context) {
  return compile_with(std::move(commit), std::move(context), kVersion);
}

Result<DataScienceCommitV4, VerificationError> verify(proto::ConfigurationCommit given, DataScienceCommitV4 commit,
                                                      CommitCompileContextV4 context) {
  return verify_with(std::move(given), std::move(commit), std::move(context), kVersion);
}

}  // namespace tamric::data_science::v4::commit
