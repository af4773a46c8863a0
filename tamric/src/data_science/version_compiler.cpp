/*
 * Decodes, compares and describes low-level rooms and commits for verification. Given bytes become
 * messages through decode_given_room, same_room compares them with a recompiled result, and the
 * mismatch functions print both sides when they differ. encodes_to compares at the level of bytes
 * instead, without decoding.
 */
#include "data_science/version_compiler.h"

namespace tamric::data_science {

std::string room_mismatch_text(const proto::DataRoom& given_room,
                               const std::vector<proto::ConfigurationCommit>& given_commits,
                               const proto::DataRoom& room, const std::vector<proto::ConfigurationCommit>& commits) {
  std::string text = "Expected: ";
  // The given side is printed first, as the expected one; swapping the arguments would reverse the
  // meaning of the message.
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
  // The size test comes before the loop, which indexes both vectors by one counter. Commits are
  // compared by position, so the same commits in another order do not match.
  if (!(given_room == room) || given_commits.size() != commits.size()) return false;
  for (std::size_t i = 0; i < commits.size(); ++i) {
    if (!(given_commits[i] == commits[i])) return false;
  }
  return true;
}

Result<std::pair<proto::DataRoom, std::vector<proto::ConfigurationCommit>>, VerificationError> decode_given_room(
    std::string_view low_level_data_room, const std::vector<std::string>& low_level_commits) {
  // The room is decoded before the commits, so its error wins when both are malformed. The first
  // commit that fails ends the decoding, and no partial result is returned.
  auto data_room = proto::decode_length_delimited<proto::DataRoom>(low_level_data_room);
  if (!data_room.has_value()) {
    return VerificationError::message("failed to decode DataRoom: " + data_room.error().text());
  }
  std::vector<proto::ConfigurationCommit> commits;
  commits.reserve(low_level_commits.size());
  for (const std::string& bytes : low_level_commits) {
    auto commit = proto::decode_length_delimited<proto::ConfigurationCommit>(bytes);
    if (!commit.has_value()) {
      return VerificationError::message("failed to decode ConfigurationCommit: " + commit.error().text());
    }
    commits.push_back(std::move(*commit));
  }
  return std::pair{std::move(*data_room), std::move(commits)};
}

bool encodes_to(const proto::DataRoom& room, const std::vector<proto::ConfigurationCommit>& commits,
                std::string_view low_level_data_room, const std::vector<std::string>& low_level_commits) {
  // Two commits against three byte strings fail here, before anything is encoded. Each commit is
  // encoded only if all before it matched.
  if (commits.size() != low_level_commits.size()) return false;
  if (proto::encode_length_delimited(room) != low_level_data_room) return false;
  for (std::size_t i = 0; i < commits.size(); ++i) {
    if (proto::encode_length_delimited(commits[i]) != low_level_commits[i]) return false;
  }
  return true;
}

}  // namespace tamric::data_science
