/*
 * Binds the shared version 4 room templates to the v11 room, configuration and context types. Each
 * function passes its arguments and one common pair of compilers to a template, so the compile
 * steps are not here, and a change to a template reaches this version too. What differs between
 * the compile functions is the RoomUse value, which decides whether the nodes stay with the room.
 */
#include "data_science/v11/data_room.h"

#include "data_science/v4/data_room_impl.h"
#include "data_science/v11/shared/node.h"
#include "data_science/v9/shared/participant.h"

namespace tamric::data_science::v11::data_room {

namespace {
// Compiling and verifying share this pair, so a room is checked by the same rules that built it.
constexpr v4::VersionCompilersOf<NodeV9> kVersion{&v11::shared::compile_node, &v9::shared::compile_participant};
}  // namespace

Result<std::pair<proto::DataRoom, CommitCompileContextV11>> compile_configuration(
    DataScienceDataRoomConfigurationV11 configuration, bool interactive) {
  // The configuration is a by-value parameter, so consuming it here leaves an object the caller
  // passed as an lvalue intact.
  return v4::data_room::compile_configuration_with<CommitCompileContextV11>(configuration, interactive, kVersion,
                                                                            RoomUse::consumed);
}

Result<DataRoomCompileOutputV11> compile(DataScienceDataRoomV11 room) {
  return v4::data_room::compile_with<DataScienceDataRoomV11, CommitCompileContextV11>(std::move(room), kVersion,
                                                                                      RoomUse::handed_back);
}

Result<DataRoomCompileOutputV11> compile_consumed(DataScienceDataRoomV11 room) {
  return v4::data_room::compile_with<DataScienceDataRoomV11, CommitCompileContextV11>(std::move(room), kVersion,
                                                                                      RoomUse::consumed);
}

Result<DataScienceDataRoomV11, VerificationError> verify(proto::DataRoom given_room,
                                                         std::vector<proto::ConfigurationCommit> given_commits,
                                                         DataScienceDataRoomV11 room) {
  // Only the room is moved, because it is what comes back on success; the given messages stay
  // owned by this call until it returns.
  return v4::data_room::verify_with<DataScienceDataRoomV11, CommitCompileContextV11>(given_room, given_commits,
                                                                                     std::move(room), kVersion);
}

}  // namespace tamric::data_science::v11::data_room
