// Compiling, verifying and upgrading a whole v7 data room: the steps and
// messages of version 4 over the v7 types and node compiler.
#pragma once

#include <utility>
#include <vector>

#include "data_science/v7/commit.h"
#include "data_science/v7/context.h"
#include "data_science/v7/documents.h"
#include "data_science/verification_error.h"
#include "data_science/version_compiler.h"
#include "error.h"
#include "proto/configuration_commit.h"
#include "proto/data_room.h"

namespace tamric::data_science::v7::data_room {

using DataRoomCompileOutputV7 = RoomCompileOutputOf<DataScienceDataRoomV7, CommitCompileContextV7>;

Result<std::pair<proto::DataRoom, CommitCompileContextV7>> compile_configuration(
    DataScienceDataRoomConfigurationV7 configuration, bool interactive);

Result<DataRoomCompileOutputV7> compile(DataScienceDataRoomV7 room);
// The same, for a caller that keeps only the outputs: the room's nodes move
// into the context, and the output's room is left without them.
Result<DataRoomCompileOutputV7> compile_consumed(DataScienceDataRoomV7 room);

// Compiles the room again and compares; on success the room comes back.
Result<DataScienceDataRoomV7, VerificationError> verify(proto::DataRoom given_room,
                                                        std::vector<proto::ConfigurationCommit> given_commits,
                                                        DataScienceDataRoomV7 room);

DataScienceDataRoomV8 upgrade(DataScienceDataRoomV7 room);

}  // namespace tamric::data_science::v7::data_room
