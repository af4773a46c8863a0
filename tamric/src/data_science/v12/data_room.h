// Compiling and verifying a whole v12 data room: the steps and
// messages of version 9 over the v12 types, with version 12's node compiler and
// version 9's participant compiler.
#pragma once

#include <utility>
#include <vector>

#include "data_science/v12/commit.h"
#include "data_science/v12/context.h"
#include "data_science/v12/documents.h"
#include "data_science/v13/documents.h"
#include "data_science/verification_error.h"
#include "data_science/version_compiler.h"
#include "error.h"
#include "proto/configuration_commit.h"
#include "proto/data_room.h"

namespace tamric::data_science::v12::data_room {

using DataRoomCompileOutputV12 = RoomCompileOutputOf<DataScienceDataRoomV12, CommitCompileContextV12>;

Result<std::pair<proto::DataRoom, CommitCompileContextV12>> compile_configuration(
    DataScienceDataRoomConfigurationV12 configuration, bool interactive);

Result<DataRoomCompileOutputV12> compile(DataScienceDataRoomV12 room);
// The same, for a caller that keeps only the outputs: the room's nodes move
// into the context, and the output's room is left without them.
Result<DataRoomCompileOutputV12> compile_consumed(DataScienceDataRoomV12 room);

// Compiles the room again and compares; on success the room comes back.
Result<DataScienceDataRoomV12, VerificationError> verify(proto::DataRoom given_room,
                                                         std::vector<proto::ConfigurationCommit> given_commits,
                                                         DataScienceDataRoomV12 room);

// Versions 12 and 13 share the configuration members, the node model and
// the commit kind: every member is copied over as it is.
DataScienceDataRoomV13 upgrade(DataScienceDataRoomV12 room);

}  // namespace tamric::data_science::v12::data_room
