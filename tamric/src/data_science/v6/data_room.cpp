/*
 * Runs version 4's room routines over NodeV6 and turns a v6 room into a v7 one. Compiling and
 * verifying share one compiler table; the compile variants differ in whether the room's nodes stay
 * with the room. The upgrade moves the documents across without touching nodes or commit kinds.
 */
#include "data_science/v6/data_room.h"

#include "data_science/v4/data_room_impl.h"
#include "data_science/v4/upgrade.h"
#include "data_science/v6/shared/node.h"
#include "data_science/v6/shared/participant.h"
#include "data_science/v7/documents.h"

namespace tamric::data_science::v6::data_room {

namespace {

constexpr v4::VersionCompilersOf<NodeV6> kVersion{
    &v4::never_forcing_spark<NodeV6, &shared::compile_node>, &shared::compile_participant};

// Version 7 reads the same members; only the compiler changes.
DataScienceDataRoomConfigurationV7 upgrade_configuration(DataScienceDataRoomConfigurationV6 configuration) {
  DataScienceDataRoomConfigurationV7 out;
  // Assigns only the shared base part, which loses nothing because the v6 configuration adds no
  // members of its own. Both flags introduced by version 6 thus keep their values, unlike in the
  // step from version 5, which sets them to false.
  static_cast<v6::ConfigurationMembers&>(out) = std::move(configuration);
  return out;
}

}  // namespace

Result<std::pair<proto::DataRoom, CommitCompileContextV6>> compile_configuration(
    DataScienceDataRoomConfigurationV6 configuration, bool interactive) {
  // Consuming is fine here: the configuration was passed by value and is not part of the result.
  return v4::data_room::compile_configuration_with<CommitCompileContextV6>(configuration, interactive,
                                                                           kVersion, RoomUse::consumed);
}

Result<DataRoomCompileOutputV6> compile(DataScienceDataRoomV6 room) {
  return v4::data_room::compile_with<DataScienceDataRoomV6, CommitCompileContextV6>(std::move(room), kVersion,
                                                                                    RoomUse::handed_back);
}

Result<DataRoomCompileOutputV6> compile_consumed(DataScienceDataRoomV6 room) {
  return v4::data_room::compile_with<DataScienceDataRoomV6, CommitCompileContextV6>(std::move(room), kVersion,
                                                                                    RoomUse::consumed);
}

Result<DataScienceDataRoomV6, VerificationError> verify(proto::DataRoom given_room,
                                                        std::vector<proto::ConfigurationCommit> given_commits,
                                                        DataScienceDataRoomV6 room) {
  return v4::data_room::verify_with<DataScienceDataRoomV6, CommitCompileContextV6>(given_room, given_commits,
                                                                                   std::move(room), kVersion);
}

DataScienceDataRoomV7 upgrade(DataScienceDataRoomV6 room) {
  // Without a kind converter, SameKind returns each commit kind unchanged, which works only while
  // a v7 commit can be built from the v6 kind.
  return v4::upgrade_room<DataScienceDataRoomV7>(std::move(room), &upgrade_configuration);
}

}  // namespace tamric::data_science::v6::data_room
