/*
 * Runs the shared room steps of v4 with this version's types and compilers: compiling a bare
 * configuration, compiling a room, verifying one and lifting one to version 15. Compiling and
 * verifying share kVersion. The two room compilers differ only in whether the room's nodes may be
 * given up to the context.
 */
#include "data_science/v14/data_room.h"

#include "data_science/v4/data_room_impl.h"
#include "data_science/v4/upgrade.h"
#include "data_science/v14/shared/node.h"

namespace tamric::data_science::v14::data_room {

namespace {
// compile_node has two overloads in v14::shared; the pointer type expected here selects the one
// without a container extension.
constexpr v4::VersionCompilersOf<NodeV9> kVersion{&v14::shared::compile_node, &v14::shared::compile_participant};
}  // namespace

Result<std::pair<proto::DataRoom, CommitCompileContextV14>> compile_configuration(
    DataScienceDataRoomConfigurationV14 configuration, bool interactive) {
  // The result carries no room, so the nodes of this by-value configuration need not survive the
  // call.
  return v4::data_room::compile_configuration_with<CommitCompileContextV14>(configuration, interactive, kVersion,
                                                                            RoomUse::consumed);
}

Result<DataRoomCompileOutputV14> compile(DataScienceDataRoomV14 room) {
  return v4::data_room::compile_with<DataScienceDataRoomV14, CommitCompileContextV14>(std::move(room), kVersion,
                                                                                      RoomUse::handed_back);
}

Result<DataRoomCompileOutputV14> compile_consumed(DataScienceDataRoomV14 room) {
  return v4::data_room::compile_with<DataScienceDataRoomV14, CommitCompileContextV14>(std::move(room), kVersion,
                                                                                      RoomUse::consumed);
}

Result<DataScienceDataRoomV14, VerificationError> verify(proto::DataRoom given_room,
                                                         std::vector<proto::ConfigurationCommit> given_commits,
                                                         DataScienceDataRoomV14 room) {
  // Only room is moved, because it is the value that comes back on success.
  return v4::data_room::verify_with<DataScienceDataRoomV14, CommitCompileContextV14>(given_room, given_commits,
                                                                                     std::move(room), kVersion);
}

DataScienceDataRoomV15 upgrade(DataScienceDataRoomV14 room) {
  return v4::upgrade_room<DataScienceDataRoomV15>(
      std::move(room), &v9::move_members<DataScienceDataRoomConfigurationV15, DataScienceDataRoomConfigurationV14>);
}

}  // namespace tamric::data_science::v14::data_room
