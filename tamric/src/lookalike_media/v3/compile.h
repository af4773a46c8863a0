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

// Fails for an Unknown compute, else returns what the compute version's
// compiler returns: compute v0 builds format v2's graph, v1 to v3 one graph
// of their own under each version's row.
Result<proto::DataRoom> compile(const LookalikeMediaDcrWrapper& room, const std::vector<std::string>& features,
                                const feature::Requirements& requirements);

}  // namespace tamric::lookalike_media::v3
