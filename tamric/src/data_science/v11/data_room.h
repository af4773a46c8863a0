// Compiling and verifying a whole v11 data room: the steps and
// messages of version 9 over the v11 types, with version 11's node compiler and
// version 9's participant compiler.
#pragma once

#include <utility>
#include <vector>

#include "data_science/v11/commit.h"
#include "data_science/v11/context.h"
#include "data_science/v11/documents.h"
#include "data_science/v9/data_room.h"
#include "data_science/verification_error.h"
#include "data_science/version_compiler.h"
#include "error.h"
#include "proto/configuration_commit.h"
#include "proto/data_room.h"

namespace tamric::data_science::v11::data_room {

using DataRoomCompileOutputV11 = RoomCompileOutputOf<DataScienceDataRoomV11, CommitCompileContextV11>;

Result<std::pair<proto::DataRoom, CommitCompileContextV11>> compile_configuration(
    DataScienceDataRoomConfigurationV11 configuration, bool interactive);

Result<DataRoomCompileOutputV11> compile(DataScienceDataRoomV11 room);
// The same, for a caller that keeps only the outputs: the room's nodes move
// into the context, and the output's room is left without them.
Result<DataRoomCompileOutputV11> compile_consumed(DataScienceDataRoomV11 room);

// Compiles the room again and compares; on success the room comes back.
Result<DataScienceDataRoomV11, VerificationError> verify(proto::DataRoom given_room,
                                                         std::vector<proto::ConfigurationCommit> given_commits,
                                                         DataScienceDataRoomV11 room);

// Version 9's step function, whose version 11 to 12 form moves every
// member over as it is.
using v9::data_room::upgrade;

}  // namespace tamric::data_science::v11::data_room
