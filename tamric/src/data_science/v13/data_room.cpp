/*
 * Binds the shared version 4 room templates to the v13 types and converts a v13 room into a v14
 * one. The three compile functions and verify share one compiler pair; the upgrade stands apart
 * and needs no earlier compile.
 */
#include "data_science/v13/data_room.h"

#include "data_science/v4/data_room_impl.h"
#include "data_science/v4/upgrade.h"
#include "data_science/v13/shared/node.h"
#include "data_science/v9/shared/participant.h"

namespace tamric::data_science::v13::data_room {

namespace {
constexpr v4::VersionCompilersOf<NodeV9> kVersion{&v13::shared::compile_node, &v9::shared::compile_participant};
}  // namespace

Result<std::pair<proto::DataRoom, CommitCompileContextV13>> compile_configuration(
    DataScienceDataRoomConfigurationV13 configuration, bool interactive) {
  // The result holds the compiled room message and the context but no configuration, so nothing is
  // lost to the caller by consuming it.
  return v4::data_room::compile_configuration_with<CommitCompileContextV13>(configuration, interactive, kVersion,
                                                                            RoomUse::consumed);
}

Result<DataRoomCompileOutputV13> compile(DataScienceDataRoomV13 room) {
  return v4::data_room::compile_with<DataScienceDataRoomV13, CommitCompileContextV13>(std::move(room), kVersion,
                                                                                      RoomUse::handed_back);
}

Result<DataRoomCompileOutputV13> compile_consumed(DataScienceDataRoomV13 room) {
  // The output's room must not be read for its nodes after this; callers that need them use
  // compile instead.
  return v4::data_room::compile_with<DataScienceDataRoomV13, CommitCompileContextV13>(std::move(room), kVersion,
                                                                                      RoomUse::consumed);
}

Result<DataScienceDataRoomV13, VerificationError> verify(proto::DataRoom given_room,
                                                         std::vector<proto::ConfigurationCommit> given_commits,
                                                         DataScienceDataRoomV13 room) {
  // The given room and commits are passed without a move, unlike the room, which has to travel
  // through to the result.
  return v4::data_room::verify_with<DataScienceDataRoomV13, CommitCompileContextV13>(given_room, given_commits,
                                                                                     std::move(room), kVersion);
}

DataScienceDataRoomV14 upgrade(DataScienceDataRoomV13 room) {
  // The room is moved in, so a caller that wants to keep the v13 form passes a copy. The function
  // pointer handles the configuration alone, with target type V14 before source type V13.
  return v4::upgrade_room<DataScienceDataRoomV14>(
      std::move(room), &v9::move_members<DataScienceDataRoomConfigurationV14, DataScienceDataRoomConfigurationV13>);
}

}  // namespace tamric::data_science::v13::data_room
