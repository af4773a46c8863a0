// Compiling and verifying a whole v13 data room: the steps and
// messages of version 9 over the v13 types, with version 13's node compiler and
// version 9's participant compiler.
#pragma once

#include <utility>
#include <vector>

#include "data_science/v13/commit.h"
#include "data_science/v13/context.h"
#include "data_science/v13/documents.h"
#include "data_science/v14/documents.h"
#include "data_science/verification_error.h"
#include "data_science/version_compiler.h"
#include "error.h"
#include "proto/configuration_commit.h"
#include "proto/data_room.h"

namespace tamric::data_science::v13::data_room {

using DataRoomCompileOutputV13 = RoomCompileOutputOf<DataScienceDataRoomV13, CommitCompileContextV13>;

Result<std::pair<proto::DataRoom, CommitCompileContextV13>> compile_configuration(
    DataScienceDataRoomConfigurationV13 configuration, bool interactive);

Result<DataRoomCompileOutputV13> compile(DataScienceDataRoomV13 room);
// The same, for a caller that keeps only the outputs: the room's nodes move
// into the context, and the output's room is left without them.
Result<DataRoomCompileOutputV13> compile_consumed(DataScienceDataRoomV13 room);

// Compiles the room again and compares; on success the room comes back.
Result<DataScienceDataRoomV13, VerificationError> verify(proto::DataRoom given_room,
                                                         std::vector<proto::ConfigurationCommit> given_commits,
                                                         DataScienceDataRoomV13 room);

// Versions 13 and 14 share the configuration members, the node model and
// the commit kind: every member is copied over as it is.
DataScienceDataRoomV14 upgrade(DataScienceDataRoomV13 room);

}  // namespace tamric::data_science::v13::data_room
