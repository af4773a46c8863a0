// Compiling a lookalike room of format v3: the compute payload's version
// picks the compiler, which gets the payload with the room's features and
// requirements as stored.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "error.h"
#include "feature/requirements.h"
#include "lookalike_media/compiler/document.h"
#include "proto/data_room.h"

namespace tamric::lookalike_media::v3 {

inline constexpr std::string_view kUnknownComputeVersion =
    "Encountered an unknown compute version that is not known to this version of the compiler";

// "Lookalike media compute version 'vN' is not supported by this build".
std::string unsupported_compute_version_message(std::size_t version);

// Fails for an Unknown compute, else returns what the compute version's
// compiler returns. Compute v0 compiles; each later version is wired in
// compile.cpp as it lands, taking (const LookalikeMediaDcrComputeVN&,
// features, requirements).
Result<proto::DataRoom> compile(const LookalikeMediaDcrWrapper& room, const std::vector<std::string>& features,
                                const feature::Requirements& requirements);

}  // namespace tamric::lookalike_media::v3
