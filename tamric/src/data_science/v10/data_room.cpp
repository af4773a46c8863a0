/*
 * Binds the shared version 4 room steps to the v10 types and to version 9's node and participant
 * compilers. The entry points differ in the RoomUse they pass, which decides whether the room's
 * nodes survive the compilation. All of them share one compiler pair, so verifying a room applies
 * the same rules as compiling it.
 */
#include "data_science/v10/data_room.h"

#include "data_science/v4/data_room_impl.h"
#include "data_science/v9/shared/node.h"
#include "data_science/v9/shared/participant.h"

namespace tamric::data_science::v10::data_room {

namespace {
constexpr v4::VersionCompilersOf<NodeV9> kVersion{&v9::shared::compile_node, &v9::shared::compile_participant};
}  // namespace

// The configuration is taken by value, so using it up as consumed leaves an object the caller
// copied in untouched.
Result<std::pair<proto::DataRoom, CommitCompileContextV10>> compile_configuration(
    DataScienceDataRoomConfigurationV10 configuration, bool interactive) {
  return v4::data_room::compile_configuration_with<CommitCompileContextV10>(configuration, interactive, kVersion,
                                                                            RoomUse::consumed);
}

// Passes handed_back, unlike compile_consumed, for callers that go on using the output's room.
Result<DataRoomCompileOutputV10> compile(DataScienceDataRoomV10 room) {
  return v4::data_room::compile_with<DataScienceDataRoomV10, CommitCompileContextV10>(std::move(room), kVersion,
                                                                                      RoomUse::handed_back);
}

Result<DataRoomCompileOutputV10> compile_consumed(DataScienceDataRoomV10 room) {
  return v4::data_room::compile_with<DataScienceDataRoomV10, CommitCompileContextV10>(std::move(room), kVersion,
                                                                                      RoomUse::consumed);
}

Result<DataScienceDataRoomV10, VerificationError> verify(proto::DataRoom given_room,
                                                         std::vector<proto::ConfigurationCommit> given_commits,
                                                         DataScienceDataRoomV10 room) {
  // Only the room is moved; the given room and commits are passed as named objects.
  return v4::data_room::verify_with<DataScienceDataRoomV10, CommitCompileContextV10>(given_room, given_commits,
                                                                                     std::move(room), kVersion);
}

}  // namespace tamric::data_science::v10::data_room
