/*
 * Binds the shared version 4 room templates to the v12 types and adds the step that turns a v12
 * room into a v13 one. Compiling and verifying go through one pair of compilers, while the upgrade
 * uses neither and only converts the document.
 */
#include "data_science/v12/data_room.h"

#include "data_science/v4/data_room_impl.h"
#include "data_science/v4/upgrade.h"
#include "data_science/v12/shared/node.h"
#include "data_science/v9/shared/participant.h"

namespace tamric::data_science::v12::data_room {

namespace {

constexpr v4::VersionCompilersOf<NodeV9> kVersion{&v12::shared::compile_node, &v9::shared::compile_participant};

}  // namespace

Result<std::pair<proto::DataRoom, CommitCompileContextV12>> compile_configuration(
    DataScienceDataRoomConfigurationV12 configuration, bool interactive) {
  // Consuming is fine here because the configuration is this function's own parameter and is not
  // part of the result.
  return v4::data_room::compile_configuration_with<CommitCompileContextV12>(configuration, interactive, kVersion,
                                                                            RoomUse::consumed);
}

Result<DataRoomCompileOutputV12> compile(DataScienceDataRoomV12 room) {
  // The output's room keeps its nodes with handed_back, so a caller can go on using the room after
  // compiling.
  return v4::data_room::compile_with<DataScienceDataRoomV12, CommitCompileContextV12>(std::move(room), kVersion,
                                                                                      RoomUse::handed_back);
}

Result<DataRoomCompileOutputV12> compile_consumed(DataScienceDataRoomV12 room) {
  return v4::data_room::compile_with<DataScienceDataRoomV12, CommitCompileContextV12>(std::move(room), kVersion,
                                                                                      RoomUse::consumed);
}

Result<DataScienceDataRoomV12, VerificationError> verify(proto::DataRoom given_room,
                                                         std::vector<proto::ConfigurationCommit> given_commits,
                                                         DataScienceDataRoomV12 room) {
  // The context type is named explicitly because no argument carries it; the room type is named
  // along with it.
  return v4::data_room::verify_with<DataScienceDataRoomV12, CommitCompileContextV12>(given_room, given_commits,
                                                                                     std::move(room), kVersion);
}

DataScienceDataRoomV13 upgrade(DataScienceDataRoomV12 room) {
  // The target configuration type comes first and the source second, so version 13 stands before
  // version 12. The result is a plain room, not a Result, so this step has no way to report an
  // error to its caller.
  return v4::upgrade_room<DataScienceDataRoomV13>(
      std::move(room), &v9::move_members<DataScienceDataRoomConfigurationV13, DataScienceDataRoomConfigurationV12>);
}

}  // namespace tamric::data_science::v12::data_room
