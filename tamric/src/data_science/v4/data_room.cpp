/*
 * Compiles, verifies and upgrades v4 rooms by handing shared templates this version's types and
 * functions. The room use passed along settles whether nodes and participants are copied into the
 * context or moved there.
 */
#include "data_science/v4/data_room.h"

#include "data_science/v4/data_room_impl.h"
#include "data_science/v4/shared/node.h"
#include "data_science/v4/shared/participant.h"
#include "data_science/v4/upgrade.h"

namespace tamric::data_science::v4::data_room {

namespace {

constexpr VersionCompilers kVersion{&never_forcing_spark<NodeV2, &shared::compile_node>,
                                     &shared::compile_participant};

v5::DataScienceDataRoomConfigurationV5 upgrade_configuration(DataScienceDataRoomConfigurationV4 configuration) {
  v5::DataScienceDataRoomConfigurationV5 out;
  // The v5 configuration derives from the same 14 members, so this one assignment moves them all;
  // the flag that version 4 lacks is set after it.
  static_cast<ConfigurationMembers&>(out) = std::move(configuration);
  out.enable_allow_empty_files_in_validation = false;
  return out;
}

}  // namespace

Result<std::pair<proto::DataRoom, CommitCompileContextV4>> compile_configuration(
    DataScienceDataRoomConfigurationV4 configuration, bool interactive) {
  return compile_configuration_with<CommitCompileContextV4>(configuration, interactive, kVersion, RoomUse::consumed);
}

Result<DataRoomCompileOutputV4> compile(DataScienceDataRoomV4 room) {
  return compile_with<DataScienceDataRoomV4, CommitCompileContextV4>(std::move(room), kVersion, RoomUse::handed_back);
}

Result<DataRoomCompileOutputV4> compile_consumed(DataScienceDataRoomV4 room) {
  // The participants leave the room as well as the nodes, so the output's room is no longer a
  // complete document.
  return compile_with<DataScienceDataRoomV4, CommitCompileContextV4>(std::move(room), kVersion, RoomUse::consumed);
}

Result<DataScienceDataRoomV4, VerificationError> verify(proto::DataRoom given_room,
                                                        std::vector<proto::ConfigurationCommit> given_commits,
                                                        DataScienceDataRoomV4 room) {
  // The shared step compiles with RoomUse::handed_back, which keeps the room whole for the caller
  // on success.
  return verify_with<DataScienceDataRoomV4, CommitCompileContextV4>(given_room, given_commits, std::move(room),
                                                                    kVersion);
}

v5::DataScienceDataRoomV5 upgrade(DataScienceDataRoomV4 room) {
  return upgrade_room<v5::DataScienceDataRoomV5>(std::move(room), &upgrade_configuration);
}

}  // namespace tamric::data_science::v4::data_room
