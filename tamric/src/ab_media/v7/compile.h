// Compiling v7 AB media rooms: v6's row with validation v12, the v7 script
// set and the package that data lab v11 rooms carry. Nodes, mounts,
// participants and grants are v4's.
#pragma once

#include "ab_media/data_room/compute.h"
#include "error.h"
#include "feature/flags.h"
#include "media_common/consumer_requirements.h"
#include "proto/data_room.h"

namespace tamric::ab_media::v7 {

Result<proto::DataRoom> compile(const AbMediaComputeV7& compute, feature::FeatureList features,
                                media_common::ConsumerRequirements consumes);

}  // namespace tamric::ab_media::v7
