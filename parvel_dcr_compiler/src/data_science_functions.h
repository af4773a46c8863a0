// The bodies of the five data science functions. Three of them read or write
// JSON themselves around the family's core operation, so each step carries its
// own prefix and the body returns the whole OSError message.
#pragma once

#include <string>
#include <vector>

#include "data_science/dispatch.h"
#include "error.h"
#include "errors.h"

namespace tamric::python::data_science_functions {

// "Failed to decode input: " + the reader's debug form, "Failed to compile: ".
Result<data_science::DataScienceDataRoomCompileResult, OsError> compile_data_science_data_room(
    std::string_view input);

// "Failed to decode input: "; the JSON of the room raised to the latest
// format version.
Result<std::string, OsError> upgrade_data_science_data_room_to_latest(const std::string& input);

// "Failed to verify: " + the verification error's text; the caller's room
// written again in compact form.
Result<std::string, OsError> verify_data_room(std::string_view low_level_data_room,
                                              std::vector<std::string> low_level_commits,
                                              std::string_view high_level);

// "Failed to decode input: ", "Failed to compile: ". The context is the
// caller's copy.
Result<data_science::DataScienceCommitCompileResult, OsError> compile_data_science_commit(
    const std::string& input, data_science::CommitCompileContext context);

// "Failed to verify: "; the verified commit written again in compact form.
Result<std::string, OsError> verify_configuration_commit(std::string_view low_level,
                                                         std::string_view high_level,
                                                         data_science::CommitCompileContext context);

}  // namespace tamric::python::data_science_functions
