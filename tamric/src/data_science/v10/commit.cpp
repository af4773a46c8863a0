/*
 * Binds the shared version 4 commit steps to the v10 types. Compiling and verifying pass the same
 * pair of compilers, so a commit is checked by the rules that produced it.
 */
#include "data_science/v10/commit.h"

#include "data_science/v4/commit_impl.h"
#include "data_science/v9/shared/node.h"
#include "data_science/v9/shared/participant.h"

namespace tamric::data_science::v10::commit {

namespace {
// Version 10 compiles nodes and participants as version 9.
constexpr v4::VersionCompilersOf<NodeV9> kVersion{&v9::shared::compile_node, &v9::shared::compile_participant};
}  // namespace

Result<CommitCompileOutputV10> compile(DataScienceCommitV10 commit, CommitCompileContextV10 context) {
  return v4::commit::compile_with(std::move(commit), std::move(context), kVersion);
}

// All three arguments are moved on, so a caller that still needs its context must pass a copy.
Result<DataScienceCommitV10, VerificationError> verify(proto::ConfigurationCommit given, DataScienceCommitV10 commit,
                                                       CommitCompileContextV10 context) {
  return v4::commit::verify_with(std::move(given), std::move(commit), std::move(context), kVersion);
}

}  // namespace tamric::data_science::v10::commit
