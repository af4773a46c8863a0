// What a format version's compiler gives the dispatchers, and the comparison
// that every version's verifiers share.
//
// A version vN provides, in namespaces data_science::vN::data_room and
// data_science::vN::commit (Room, Commit, Context = the version's
// DataScienceDataRoomVn, DataScienceCommitVn, CommitCompileContextVn):
//
//   Result<RoomCompileOutputOf<Room, Context>> data_room::compile(Room room, RoomUse use);
//   Result<Room, VerificationError> data_room::verify(proto::DataRoom, std::vector<proto::ConfigurationCommit>, Room);
//   DataScienceDataRoomV(N+1) data_room::upgrade(Room room);
//   Result<CommitCompileOutputOf<Commit, Context>> commit::compile(Commit commit, Context context);
//   Result<Commit, VerificationError> commit::verify(proto::ConfigurationCommit, Commit, Context);
//
// and is then wired into the version table of dispatch.cpp. The verifiers are
// one call each to verify_recompiled_room / verify_recompiled_commit below.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data_science/verification_error.h"
#include "error.h"
#include "proto/codec.h"
#include "proto/configuration_commit.h"
#include "proto/data_room.h"
#include "proto/text_form.h"

namespace tamric::data_science {

// What becomes of the room once compiled: handed back (verification returns
// it), or consumed (a compile keeps only its outputs), so that its nodes may
// move into the context instead of being copied there.
enum class RoomUse { handed_back, consumed };

// A room compile: the low-level room, one configuration commit per commit of
// an interactive room (in order), the room handed back, and the context after
// the last commit (or after the initial configuration).
template <typename Room, typename Context>
struct RoomCompileOutputOf {
  proto::DataRoom data_room;
  std::vector<proto::ConfigurationCommit> commits;
  Room room;
  Context context;
};

// A commit compile: the commit handed back, its low-level form and the next
// context; and the low-level form length-delimited when the compiler has
// encoded it already (for its history pin), else empty.
template <typename Commit, typename Context>
struct CommitCompileOutputOf {
  Commit commit;
  proto::ConfigurationCommit configuration_commit;
  Context context;
  std::string encoded{};
};

// "Expected: (given pair) but got: (recompiled pair)", single-line text forms.
std::string room_mismatch_text(const proto::DataRoom& given_room,
                               const std::vector<proto::ConfigurationCommit>& given_commits,
                               const proto::DataRoom& room, const std::vector<proto::ConfigurationCommit>& commits);
// "Expected: given but got: recompiled".
std::string commit_mismatch_text(const proto::ConfigurationCommit& given, const proto::ConfigurationCommit& commit);

bool same_room(const proto::DataRoom& given_room, const std::vector<proto::ConfigurationCommit>& given_commits,
               const proto::DataRoom& room, const std::vector<proto::ConfigurationCommit>& commits);

// The low-level room and commits a caller hands verification, decoded
// ("failed to decode DataRoom: ", "failed to decode ConfigurationCommit: ").
Result<std::pair<proto::DataRoom, std::vector<proto::ConfigurationCommit>>, VerificationError> decode_given_room(
    std::string_view low_level_data_room, const std::vector<std::string>& low_level_commits);

// True when the room and the commits encode (length-delimited) to exactly
// these bytes.
bool encodes_to(const proto::DataRoom& room, const std::vector<proto::ConfigurationCommit>& commits,
                std::string_view low_level_data_room, const std::vector<std::string>& low_level_commits);

// The room verifier of every version, given the result of recompiling the
// room: a failed compile becomes VerificationError::Compile, a difference in
// any message the mismatch text; otherwise the room comes back. The context
// is discarded.
template <typename Room, typename Context>
Result<Room, VerificationError> verify_recompiled_room(const proto::DataRoom& given_room,
                                                       const std::vector<proto::ConfigurationCommit>& given_commits,
                                                       Result<RoomCompileOutputOf<Room, Context>> recompiled) {
  if (!recompiled.has_value()) return VerificationError::compile(std::move(recompiled).error());
  auto& output = *recompiled;
  if (!same_room(given_room, given_commits, output.data_room, output.commits)) {
    return VerificationError::message(room_mismatch_text(given_room, given_commits, output.data_room, output.commits));
  }
  return std::move(output.room);
}

// The commit verifier of every version, likewise.
template <typename Commit, typename Context>
Result<Commit, VerificationError> verify_recompiled_commit(const proto::ConfigurationCommit& given,
                                                           Result<CommitCompileOutputOf<Commit, Context>> recompiled) {
  if (!recompiled.has_value()) return VerificationError::compile(std::move(recompiled).error());
  auto& output = *recompiled;
  if (!(given == output.configuration_commit)) {
    return VerificationError::message(commit_mismatch_text(given, output.configuration_commit));
  }
  return std::move(output.commit);
}

}  // namespace tamric::data_science
