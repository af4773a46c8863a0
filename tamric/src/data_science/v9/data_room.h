// Compiling, verifying and upgrading a whole v9 data room: the steps and
// messages of version 4 over the v9 types, node and participant compilers;
// every node receives the configuration's "enableForceSparkValidation".
#pragma once

#include <utility>
#include <vector>

#include "data_science/v10/documents.h"
#include "data_science/v11/documents.h"
#include "data_science/v12/documents.h"
#include "data_science/v9/commit.h"
#include "data_science/v9/context.h"
#include "data_science/v9/documents.h"
#include "data_science/verification_error.h"
#include "data_science/version_compiler.h"
#include "error.h"
#include "proto/configuration_commit.h"
#include "proto/data_room.h"

namespace tamric::data_science::v9::data_room {

using DataRoomCompileOutputV9 = RoomCompileOutputOf<DataScienceDataRoomV9, CommitCompileContextV9>;

Result<std::pair<proto::DataRoom, CommitCompileContextV9>> compile_configuration(
    DataScienceDataRoomConfigurationV9 configuration, bool interactive);

Result<DataRoomCompileOutputV9> compile(DataScienceDataRoomV9 room);
// The same, for a caller that keeps only the outputs: the room's nodes move
// into the context, and the output's room is left without them.
Result<DataRoomCompileOutputV9> compile_consumed(DataScienceDataRoomV9 room);

// Compiles the room again and compares; on success the room comes back.
Result<DataScienceDataRoomV9, VerificationError> verify(proto::DataRoom given_room,
                                                        std::vector<proto::ConfigurationCommit> given_commits,
                                                        DataScienceDataRoomV9 room);

// The step to the next version, the same for versions 9 to 12: they share
// the configuration members, the node model and the commit kind, so every
// member moves over as it is and nothing is added or defaulted.
DataScienceDataRoomV10 upgrade(DataScienceDataRoomV9 room);
DataScienceDataRoomV11 upgrade(DataScienceDataRoomV10 room);
DataScienceDataRoomV12 upgrade(DataScienceDataRoomV11 room);

}  // namespace tamric::data_science::v9::data_room
