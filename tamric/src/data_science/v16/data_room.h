// Compiling and verifying a whole v16 data room: the steps and messages of
// version 9 over the v16 types, with version 16's node and participant
// compilers.
#pragma once

#include <utility>
#include <vector>

#include "data_science/v16/commit.h"
#include "data_science/v16/context.h"
#include "data_science/v16/documents.h"
#include "data_science/verification_error.h"
#include "data_science/version_compiler.h"
#include "error.h"
#include "proto/configuration_commit.h"
#include "proto/data_room.h"

namespace tamric::data_science::v16::data_room {

using DataRoomCompileOutputV16 = RoomCompileOutputOf<DataScienceDataRoomV16, CommitCompileContextV16>;

Result<std::pair<proto::DataRoom, CommitCompileContextV16>> compile_configuration(
    DataScienceDataRoomConfigurationV16 configuration, bool interactive);

Result<DataRoomCompileOutputV16> compile(DataScienceDataRoomV16 room);
// The same, for a caller that keeps only the outputs: the room's nodes move
// into the context, and the output's room is left without them.
Result<DataRoomCompileOutputV16> compile_consumed(DataScienceDataRoomV16 room);

// Compiles the room again and compares; on success the room comes back.
Result<DataScienceDataRoomV16, VerificationError> verify(proto::DataRoom given_room,
                                                         std::vector<proto::ConfigurationCommit> given_commits,
                                                         DataScienceDataRoomV16 room);

}  // namespace tamric::data_science::v16::data_room
