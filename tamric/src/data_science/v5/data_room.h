// Compiling, verifying and upgrading a whole v5 data room: the steps and
// messages of version 4 over the v5 types.
#pragma once

#include <utility>

#include "data_science/v4/data_room.h"
#include "data_science/v5/commit.h"
#include "data_science/v5/context.h"
#include "data_science/v5/documents.h"

namespace tamric::data_science::v5::data_room {

using DataRoomCompileOutputV5 = RoomCompileOutputOf<DataScienceDataRoomV5, CommitCompileContextV5>;

Result<std::pair<proto::DataRoom, CommitCompileContextV5>> compile_configuration(
    DataScienceDataRoomConfigurationV5 configuration, bool interactive);

Result<DataRoomCompileOutputV5> compile(DataScienceDataRoomV5 room);
// The same, for a caller that keeps only the outputs: the room's nodes move
// into the context, and the output's room is left without them.
Result<DataRoomCompileOutputV5> compile_consumed(DataScienceDataRoomV5 room);

Result<DataScienceDataRoomV5, VerificationError> verify(proto::DataRoom given_room,
                                                        std::vector<proto::ConfigurationCommit> given_commits,
                                                        DataScienceDataRoomV5 room);

// Nodes become NodeV6 of the same kind; see data_room.cpp for the flags.
DataScienceDataRoomV6 upgrade(DataScienceDataRoomV5 room);

}  // namespace tamric::data_science::v5::data_room
