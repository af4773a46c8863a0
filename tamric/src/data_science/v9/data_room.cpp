/*
 * Fills the version 4 room templates with the version 9 types and compilers, and steps rooms from
 * version 9 up to 12. Compiling and verifying pass the same kVersion, so a room is verified by the
 * rules it was compiled with. The RoomUse argument settles whether a compiled room keeps its nodes
 * or gives them to the context.
 */
#include "data_science/v9/data_room.h"

#include "data_science/v4/data_room_impl.h"
#include "data_science/v4/upgrade.h"
#include "data_science/v9/shared/node.h"
#include "data_science/v9/shared/participant.h"

namespace tamric::data_science::v9::data_room {

namespace {

constexpr v4::VersionCompilersOf<NodeV9> kVersion{&shared::compile_node, &shared::compile_participant};

// Next has to be named by the caller, while Room is deduced. move_members serves as the
// configuration step and casts both configurations to ConfigurationMembers, so a version whose
// configuration lacks that base cannot go through here.
template <typename Next, typename Room>
Next upgrade_members(Room room) {
  return v4::upgrade_room<Next>(std::move(room),
                                &move_members<typename Next::configuration_type, typename Room::configuration_type>);
}

}  // namespace

Result<std::pair<proto::DataRoom, CommitCompileContextV9>> compile_configuration(
    DataScienceDataRoomConfigurationV9 configuration, bool interactive) {
  // The configuration is this function's own parameter, so consuming its nodes leaves an lvalue
  // that the caller passed intact.
  return v4::data_room::compile_configuration_with<CommitCompileContextV9>(configuration, interactive, kVersion,
                                                                           RoomUse::consumed);
}

Result<DataRoomCompileOutputV9> compile(DataScienceDataRoomV9 room) {
  return v4::data_room::compile_with<DataScienceDataRoomV9, CommitCompileContextV9>(std::move(room), kVersion,
                                                                                    RoomUse::handed_back);
}

Result<DataRoomCompileOutputV9> compile_consumed(DataScienceDataRoomV9 room) {
  return v4::data_room::compile_with<DataScienceDataRoomV9, CommitCompileContextV9>(std::move(room), kVersion,
                                                                                    RoomUse::consumed);
}

Result<DataScienceDataRoomV9, VerificationError> verify(proto::DataRoom given_room,
                                                        std::vector<proto::ConfigurationCommit> given_commits,
                                                        DataScienceDataRoomV9 room) {
  return v4::data_room::verify_with<DataScienceDataRoomV9, CommitCompileContextV9>(given_room, given_commits,
                                                                                   std::move(room), kVersion);
}

// The overloads are chosen by the room's type and each climbs one version: a version 9 room takes
// three calls to reach version 12.
DataScienceDataRoomV10 upgrade(DataScienceDataRoomV9 room) {
  return upgrade_members<DataScienceDataRoomV10>(std::move(room));
}

DataScienceDataRoomV11 upgrade(DataScienceDataRoomV10 room) {
  return upgrade_members<DataScienceDataRoomV11>(std::move(room));
}

DataScienceDataRoomV12 upgrade(DataScienceDataRoomV11 room) {
  return upgrade_members<DataScienceDataRoomV12>(std::move(room));
}

}  // namespace tamric::data_science::v9::data_room
