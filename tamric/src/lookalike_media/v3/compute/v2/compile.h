// Compiling a lookalike room of format v3 with compute version v2: compute
// v1's graph under this version's row.
#pragma once

#include <string>
#include <vector>

#include "error.h"
#include "feature/requirements.h"
#include "lookalike_media/v3/compute/v1/graph.h"
#include "lookalike_media/v3/compute/v2/records.h"
#include "proto/data_room.h"

namespace tamric::lookalike_media::v3::compute::v2 {

const v1::VersionTraits& traits();

// The requirements are accepted and not read.
Result<proto::DataRoom> compile(const LookalikeMediaDcrComputeV2& compute, const std::vector<std::string>& features,
                                const feature::Requirements& requirements);

}  // namespace tamric::lookalike_media::v3::compute::v2
