// Compiling and verifying a whole v14 data room: the steps and messages of
// version 9 over the v14 types, with version 14's node and participant
// compilers.
#pragma once

#include <utility>
#include <vector>

#include "data_science/v14/commit.h"
#include "data_science/v14/context.h"
#include "data_science/v14/documents.h"
#include "data_science/v15/documents.h"
#include "data_science/verification_error.h"
#include "data_science/version_compiler.h"
#include "error.h"
#include "proto/configuration_commit.h"
#include "proto/data_room.h"

namespace tamric::data_science::v14::data_room {

using DataRoomCompileOutputV14 = RoomCompileOutputOf<DataScienceDataRoomV14, CommitCompileContextV14>;

Result<std::pair<proto::DataRoom, CommitCompileContextV14>> compile_configuration(
    DataScienceDataRoomConfigurationV14 configuration, bool interactive);

Result<DataRoomCompileOutputV14> compile(DataScienceDataRoomV14 room);
// The same, for a caller that keeps only the outputs: the room's nodes move
// into the context, and the output's room is left without them.
Result<DataRoomCompileOutputV14> compile_consumed(DataScienceDataRoomV14 room);

// Compiles the room again and compares; on success the room comes back.
Result<DataScienceDataRoomV14, VerificationError> verify(proto::DataRoom given_room,
                                                         std::vector<proto::ConfigurationCommit> given_commits,
                                                         DataScienceDataRoomV14 room);

// Versions 14 and 15 share the configuration members, the node model and
// the commit kind: every member is copied over as it is.
DataScienceDataRoomV15 upgrade(DataScienceDataRoomV14 room);

}  // namespace tamric::data_science::v14::data_room
