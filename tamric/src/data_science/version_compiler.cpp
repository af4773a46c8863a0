#include "data_science/version_compiler.h"

namespace tamric::data_science {

std::string room_mismatch_text(const proto::DataRoom& given_room,
                               const std::vector<proto::ConfigurationCommit>& given_commits,
                               const proto::DataRoom& room, const std::vector<proto::ConfigurationCommit>& commits) {
  std::string text = "Expected: ";
  proto::debug_text(given_room, given_commits, proto::Layout::SingleLine, text);
  text += " but got: ";
  proto::debug_text(room, commits, proto::Layout::SingleLine, text);
  return text;
}

std::string commit_mismatch_text(const proto::ConfigurationCommit& given, const proto::ConfigurationCommit& commit) {
  std::string text = "Expected: ";
  proto::debug_text(given, proto::Layout::SingleLine, text);
  text += " but got: ";
  proto::debug_text(commit, proto::Layout::SingleLine, text);
  return text;
}

bool same_room(const proto::DataRoom& given_room, const std::vector<proto::ConfigurationCommit>& given_commits,
               const proto::DataRoom& room, const std::vector<proto::ConfigurationCommit>& commits) {
  if (!(given_room == room) || given_commits.size() != commits.size()) return false;
  for (std::size_t i = 0; i < commits.size(); ++i) {
    if (!(given_commits[i] == commits[i])) return false;
  }
  return true;
}

}  // namespace tamric::data_science
