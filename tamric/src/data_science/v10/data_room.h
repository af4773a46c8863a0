// Compiling, verifying and upgrading a whole v10 data room: the steps and
// messages of version 9 over the v10 types, with version 9's node and
// participant compilers.
#pragma once

#include <utility>
#include <vector>

#include "data_science/v10/commit.h"
#include "data_science/v10/context.h"
#include "data_science/v10/documents.h"
#include "data_science/v9/data_room.h"
#include "data_science/verification_error.h"
#include "data_science/version_compiler.h"
#include "error.h"
#include "proto/configuration_commit.h"
#include "proto/data_room.h"

namespace tamric::data_science::v10::data_room {

using DataRoomCompileOutputV10 = RoomCompileOutputOf<DataScienceDataRoomV10, CommitCompileContextV10>;

Result<std::pair<proto::DataRoom, CommitCompileContextV10>> compile_configuration(
    DataScienceDataRoomConfigurationV10 configuration, bool interactive);

Result<DataRoomCompileOutputV10> compile(DataScienceDataRoomV10 room);
// The same, for a caller that keeps only the outputs: the room's nodes move
// into the context, and the output's room is left without them.
Result<DataRoomCompileOutputV10> compile_consumed(DataScienceDataRoomV10 room);

// Compiles the room again and compares; on success the room comes back.
Result<DataScienceDataRoomV10, VerificationError> verify(proto::DataRoom given_room,
                                                         std::vector<proto::ConfigurationCommit> given_commits,
                                                         DataScienceDataRoomV10 room);

// To version 11: version 9's step, every member moved as it is.
using v9::data_room::upgrade;

}  // namespace tamric::data_science::v10::data_room
