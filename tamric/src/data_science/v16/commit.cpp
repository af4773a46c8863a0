/*
 * Binds the shared commit steps of the v4 code to the v16 types and compilers. Compiling and
 * verifying pass the same compiler pair, so verification rebuilds a commit by the rules that
 * compiled it.
 */
#include "data_science/v16/commit.h"

#include "data_science/v4/commit_impl.h"
#include "data_science/v16/shared/node.h"

namespace tamric::data_science::v16::commit {

namespace {
// Version 16's own node compiler and participants.
constexpr v4::VersionCompilersOf<NodeV9> kVersion{&v16::shared::compile_node, &v16::shared::compile_participant};
}  // namespace

Result<CommitCompileOutputV16> compile(DataScienceCommitV16 commit, CommitCompileContextV16 context) {
  return v4::commit::compile_with(std::move(commit), std::move(context), kVersion);
}

Result<DataScienceCommitV16, VerificationError> verify(proto::ConfigurationCommit given, DataScienceCommitV16 commit,
                                                       CommitCompileContextV16 context) {
  // The recompilation adds the commit to the context it gets, so it must own this one.
  return v4::commit::verify_with(std::move(given), std::move(commit), std::move(context), kVersion);
}

}  // namespace tamric::data_science::v16::commit
