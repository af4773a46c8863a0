/*
 * Binds the version 4 commit steps to the version 8 compilers; compile and verify pass the same
 * kVersion, so a commit is checked by the rules that built it.
 */
#include "data_science/v8/commit.h"

#include "data_science/v4/commit_impl.h"
#include "data_science/v8/shared/node.h"
#include "data_science/v8/shared/participant.h"

namespace tamric::data_science::v8::commit {

namespace {
// compile_node goes in directly, without the never_forcing_spark wrapper that version 7 rooms use.
constexpr v4::VersionCompilersOf<NodeV6> kVersion{&shared::compile_node, &shared::compile_participant};
}  // namespace

Result<CommitCompileOutputV8> compile(DataScienceCommitV8 commit, CommitCompileContextV8 context) {
  return v4::commit::compile_with(std::move(commit), std::move(context), kVersion);
}

Result<DataScienceCommitV8, VerificationError> verify(proto::ConfigurationCommit given, DataScienceCommitV8 commit,
                                                      CommitCompileContextV8 context) {
  return v4::commit::verify_with(std::move(given), std::move(commit), std::move(context), kVersion);
}

}  // namespace tamric::data_science::v8::commit
