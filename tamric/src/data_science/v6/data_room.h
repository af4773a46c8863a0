// Compiling, verifying and upgrading a whole v6 data room: the steps and
// messages of version 4 over the v6 types and node compiler.
#pragma once

#include <utility>
#include <vector>

#include "data_science/v6/commit.h"
#include "data_science/v6/context.h"
#include "data_science/v6/documents.h"
#include "data_science/verification_error.h"
#include "data_science/version_compiler.h"
#include "error.h"
#include "proto/configuration_commit.h"
#include "proto/data_room.h"

namespace tamric::data_science::v6::data_room {

using DataRoomCompileOutputV6 = RoomCompileOutputOf<DataScienceDataRoomV6, CommitCompileContextV6>;

Result<std::pair<proto::DataRoom, CommitCompileContextV6>> compile_configuration(
    DataScienceDataRoomConfigurationV6 configuration, bool interactive);

Result<DataRoomCompileOutputV6> compile(DataScienceDataRoomV6 room);
// The same, for a caller that keeps only the outputs: the room's nodes move
// into the context, and the output's room is left without them.
Result<DataRoomCompileOutputV6> compile_consumed(DataScienceDataRoomV6 room);

// Compiles the room again and compares; on success the room comes back.
Result<DataScienceDataRoomV6, VerificationError> verify(proto::DataRoom given_room,
                                                        std::vector<proto::ConfigurationCommit> given_commits,
                                                        DataScienceDataRoomV6 room);

DataScienceDataRoomV7 upgrade(DataScienceDataRoomV6 room);

}  // namespace tamric::data_science::v6::data_room
