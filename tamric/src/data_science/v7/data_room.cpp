/*
 * Runs the version 4 room steps with the version 7 types and compilers, and lifts a version 7 room
 * to version 8. The entry points differ in the types they bind and in the RoomUse they pass, which
 * decides whether the nodes stay in the room or move into the context. All of them share kVersion,
 * so verification recompiles with the compilers that compile used.
 */
#include "data_science/v7/data_room.h"

#include "data_science/v4/data_room_impl.h"
#include "data_science/v4/upgrade.h"
#include "data_science/v7/shared/node.h"
#include "data_science/v7/shared/participant.h"
#include "data_science/documents.h"

namespace tamric::data_science::v7::data_room {

namespace {

// Version 7's compile_node has no parameter for forcing Spark; the wrapper fits it to the form
// this table holds.
constexpr v4::VersionCompilersOf<NodeV6> kVersion{
    &v4::never_forcing_spark<NodeV6, &shared::compile_node>, &shared::compile_participant};

// Version 8 adds "enableForceSparkValidation", off for an upgraded room.
DataScienceDataRoomConfigurationV8 upgrade_configuration(DataScienceDataRoomConfigurationV7 configuration) {
  DataScienceDataRoomConfigurationV8 out;
  // Assigns the whole shared base at once, so a member added to ConfigurationMembers is carried
  // over without a change here.
  static_cast<v6::ConfigurationMembers&>(out) = std::move(configuration);
  out.enable_force_spark_validation = false;
  return out;
}

}  // namespace

Result<std::pair<proto::DataRoom, CommitCompileContextV7>> compile_configuration(
    DataScienceDataRoomConfigurationV7 configuration, bool interactive) {
  // No room is returned, so the nodes may be moved out of the by-value parameter.
  return v4::data_room::compile_configuration_with<CommitCompileContextV7>(configuration, interactive,
                                                                           kVersion, RoomUse::consumed);
}

Result<DataRoomCompileOutputV7> compile(DataScienceDataRoomV7 room) {
  return v4::data_room::compile_with<DataScienceDataRoomV7, CommitCompileContextV7>(std::move(room), kVersion,
                                                                                    RoomUse::handed_back);
}

Result<DataRoomCompileOutputV7> compile_consumed(DataScienceDataRoomV7 room) {
  return v4::data_room::compile_with<DataScienceDataRoomV7, CommitCompileContextV7>(std::move(room), kVersion,
                                                                                    RoomUse::consumed);
}

Result<DataScienceDataRoomV7, VerificationError> verify(proto::DataRoom given_room,
                                                        std::vector<proto::ConfigurationCommit> given_commits,
                                                        DataScienceDataRoomV7 room) {
  return v4::data_room::verify_with<DataScienceDataRoomV7, CommitCompileContextV7>(given_room, given_commits,
                                                                                   std::move(room), kVersion);
}

DataScienceDataRoomV8 upgrade(DataScienceDataRoomV7 room) {
  // Both versions keep their nodes as NodeV6, so the configuration is the only part given a
  // converter.
  return v4::upgrade_room<DataScienceDataRoomV8>(std::move(room), &upgrade_configuration);
}

}  // namespace tamric::data_science::v7::data_room
