// Compiling, verifying and upgrading a whole v8 data room: the steps and
// messages of version 4 over the v8 types and node compiler, which receives
// the configuration's "enableForceSparkValidation".
#pragma once

#include <utility>
#include <vector>

#include "data_science/v8/commit.h"
#include "data_science/v8/context.h"
#include "data_science/v8/documents.h"
#include "data_science/v9/documents.h"
#include "data_science/verification_error.h"
#include "data_science/version_compiler.h"
#include "error.h"
#include "proto/configuration_commit.h"
#include "proto/data_room.h"

namespace tamric::data_science::v8::data_room {

using DataRoomCompileOutputV8 = RoomCompileOutputOf<DataScienceDataRoomV8, CommitCompileContextV8>;

Result<std::pair<proto::DataRoom, CommitCompileContextV8>> compile_configuration(
    DataScienceDataRoomConfigurationV8 configuration, bool interactive);

Result<DataRoomCompileOutputV8> compile(DataScienceDataRoomV8 room);
// The same, for a caller that keeps only the outputs: the room's nodes move
// into the context, and the output's room is left without them.
Result<DataRoomCompileOutputV8> compile_consumed(DataScienceDataRoomV8 room);

// Compiles the room again and compares; on success the room comes back.
Result<DataScienceDataRoomV8, VerificationError> verify(proto::DataRoom given_room,
                                                        std::vector<proto::ConfigurationCommit> given_commits,
                                                        DataScienceDataRoomV8 room);

// Every member carries over and every node takes its NodeV9 form, except
// "enableForceSparkValidation", which the upgraded room has off.
DataScienceDataRoomV9 upgrade(DataScienceDataRoomV8 room);
DataScienceCommitV9 upgrade_commit(DataScienceCommitV8 commit);

}  // namespace tamric::data_science::v8::data_room
