// Compiling and verifying a whole v15 data room: the steps and messages of
// version 9 over the v15 types, with version 15's node and participant
// compilers.
#pragma once

#include <utility>
#include <vector>

#include "data_science/v15/commit.h"
#include "data_science/v15/context.h"
#include "data_science/v15/documents.h"
#include "data_science/v16/documents.h"
#include "data_science/verification_error.h"
#include "data_science/version_compiler.h"
#include "error.h"
#include "proto/configuration_commit.h"
#include "proto/data_room.h"

namespace tamric::data_science::v15::data_room {

using DataRoomCompileOutputV15 = RoomCompileOutputOf<DataScienceDataRoomV15, CommitCompileContextV15>;

Result<std::pair<proto::DataRoom, CommitCompileContextV15>> compile_configuration(
    DataScienceDataRoomConfigurationV15 configuration, bool interactive);

Result<DataRoomCompileOutputV15> compile(DataScienceDataRoomV15 room);
// The same, for a caller that keeps only the outputs: the room's nodes move
// into the context, and the output's room is left without them.
Result<DataRoomCompileOutputV15> compile_consumed(DataScienceDataRoomV15 room);

// Compiles the room again and compares; on success the room comes back.
Result<DataScienceDataRoomV15, VerificationError> verify(proto::DataRoom given_room,
                                                         std::vector<proto::ConfigurationCommit> given_commits,
                                                         DataScienceDataRoomV15 room);

// The configuration's members are copied over as they are, and the commits
// of an interactive room one by one.
DataScienceDataRoomV16 upgrade(DataScienceDataRoomV15 room);

}  // namespace tamric::data_science::v15::data_room
