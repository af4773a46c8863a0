// Compiling a lookalike room of format v3 with compute version v1 (and, with
// their own rows, v2 and v3): the compile of every compute version with this
// graph, then the participants.
#pragma once

#include <string>
#include <vector>

#include "error.h"
#include "feature/requirements.h"
#include "lookalike_media/v3/compute/v1/graph.h"
#include "lookalike_media/v3/compute/v1/records.h"
#include "proto/data_room.h"

namespace tamric::lookalike_media::v3::compute::v1 {

// The room of a compute v1 to v3 payload under a version's row.
Result<proto::DataRoom> compile_room(const ComputeMembers& compute, const std::vector<std::string>& features,
                                     const VersionTraits& traits);

// The requirements are accepted and not read.
Result<proto::DataRoom> compile(const LookalikeMediaDcrComputeV1& compute, const std::vector<std::string>& features,
                                const feature::Requirements& requirements);

}  // namespace tamric::lookalike_media::v3::compute::v1
