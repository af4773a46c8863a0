#include "data_science/v4/commit.h"

#include "data_science/v4/commit_impl.h"
#include "data_science/v4/shared/node.h"
#include "data_science/v4/shared/participant.h"

namespace tamric::data_science::v4::commit {

namespace {
constexpr VersionCompilers kVersion{&shared::compile_node, &shared::compile_participant};
}  // namespace

std::vector<std::string> known_history_pins(const CommitCompileContextV4& context, std::string_view room_id) {
  return known_history_pins_of(context, room_id);
}

Result<std::optional<Participant>> resolve_history_pin(const CommitCompileContextV4& context,
                                                       std::string_view room_id, std::string_view pin,
                                                       std::string_view user) {
  return resolve_history_pin_of(context, room_id, pin, user);
}

std::string compute_history_pin(std::string_view room_id, const std::vector<CommitHistoryEntryV4>& history,
                                const proto::ConfigurationCommit& commit) {
  return compute_history_pin_of(room_id, history, commit);
}

Result<CommitCompileOutputV4> compile(DataScienceCommitV4 commit, CommitCompileContextV4 context) {
  return compile_with(std::move(commit), std::move(context), kVersion);
}

Result<DataScienceCommitV4, VerificationError> verify(proto::ConfigurationCommit given, DataScienceCommitV4 commit,
                                                      CommitCompileContextV4 context) {
  return verify_with(std::move(given), std::move(commit), std::move(context), kVersion);
}

}  // namespace tamric::data_science::v4::commit
