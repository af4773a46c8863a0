// Compiling, verifying and upgrading a whole v4 data room.
#pragma once

#include <utility>
#include <vector>

#include "data_science/v4/commit.h"
#include "data_science/v4/context.h"
#include "data_science/v4/documents.h"
#include "data_science/verification_error.h"
#include "data_science/version_compiler.h"
#include "data_science/v5/documents.h"
#include "error.h"
#include "proto/configuration_commit.h"
#include "proto/data_room.h"

namespace tamric::data_science::v4::data_room {

using DataRoomCompileOutputV4 = RoomCompileOutputOf<DataScienceDataRoomV4, CommitCompileContextV4>;

Result<std::pair<proto::DataRoom, CommitCompileContextV4>> compile_configuration(
    DataScienceDataRoomConfigurationV4 configuration, bool interactive);

Result<DataRoomCompileOutputV4> compile(DataScienceDataRoomV4 room);
// The same, for a caller that keeps only the outputs: the room's nodes move
// into the context, and the output's room is left without them.
Result<DataRoomCompileOutputV4> compile_consumed(DataScienceDataRoomV4 room);

// Compiles the room again and compares; on success the room comes back.
Result<DataScienceDataRoomV4, VerificationError> verify(proto::DataRoom given_room,
                                                        std::vector<proto::ConfigurationCommit> given_commits,
                                                        DataScienceDataRoomV4 room);

// The same room in version 5: "enableAllowEmptyFilesInValidation" false.
v5::DataScienceDataRoomV5 upgrade(DataScienceDataRoomV4 room);

}  // namespace tamric::data_science::v4::data_room
