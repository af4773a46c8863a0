// Compiling a data lab document: the feature set, the Unknown check and the
// dispatch by compute version to that version's compiler.
#pragma once

#include <string>
#include <string_view>

#include "data_lab/document.h"
#include "error.h"
#include "proto/data_room.h"

namespace tamric::data_lab::compiler {

inline constexpr std::string_view kUnknownComputeVersion =
    "Encountered an unknown compute version that is not known to this version of the compiler";

// The version compiler's DataRoom or error, unchanged.
Result<proto::DataRoom> compile(DataLab data_lab);

// Reads the document (the reader's message on failure), compiles it and
// gives the length-delimited DataRoom.
Result<std::string> compile_data_lab_serialized(std::string_view input);

}  // namespace tamric::data_lab::compiler
