/*
 * Binds the shared room compilation of the v4 code to the v16 types and compilers. Compiling a
 * room runs its configuration first and then, for an interactive room, its commits in order, each
 * on the context the one before left. Verifying compiles the room once more and compares the
 * outcome with what was given.
 */
#include "data_science/v16/data_room.h"

#include "data_science/v4/data_room_impl.h"
#include "data_science/v16/shared/node.h"

namespace tamric::data_science::v16::data_room {

namespace {
constexpr v4::VersionCompilersOf<NodeV9> kVersion{&v16::shared::compile_node, &v16::shared::compile_participant};
}  // namespace

Result<std::pair<proto::DataRoom, CommitCompileContextV16>> compile_configuration(
    DataScienceDataRoomConfigurationV16 configuration, bool interactive) {
  // The configuration is this function's own and is not returned, so its nodes and participants
  // may move into the context.
  return v4::data_room::compile_configuration_with<CommitCompileContextV16>(configuration, interactive, kVersion,
                                                                            RoomUse::consumed);
}

Result<DataRoomCompileOutputV16> compile(DataScienceDataRoomV16 room) {
  // The output carries the room with its nodes, so the context gets copies of them.
  return v4::data_room::compile_with<DataScienceDataRoomV16, CommitCompileContextV16>(std::move(room), kVersion,
                                                                                      RoomUse::handed_back);
}

Result<DataRoomCompileOutputV16> compile_consumed(DataScienceDataRoomV16 room) {
  return v4::data_room::compile_with<DataScienceDataRoomV16, CommitCompileContextV16>(std::move(room), kVersion,
                                                                                      RoomUse::consumed);
}

Result<DataScienceDataRoomV16, VerificationError> verify(proto::DataRoom given_room,
                                                         std::vector<proto::ConfigurationCommit> given_commits,
                                                         DataScienceDataRoomV16 room) {
  return v4::data_room::verify_with<DataScienceDataRoomV16, CommitCompileContextV16>(given_room, given_commits,
                                                                                     std::move(room), kVersion);
}

}  // namespace tamric::data_science::v16::data_room
