// Compiling v1 AB media rooms: the v0 compiler over the v1 payload, with the
// v1 media package archive.
#pragma once

#include <string_view>

#include "ab_media/data_room/compute.h"
#include "error.h"
#include "feature/flags.h"
#include "media_common/consumer_requirements.h"
#include "proto/data_room.h"

namespace tamric::ab_media::v1 {

// The media package of v1 rooms. v1 needs nothing beyond what the v0 package
// provides, so both carry the same archive.
std::string_view media_package_archive();

Result<proto::DataRoom> compile(const AbMediaComputeV1& compute, feature::FeatureList features,
                                media_common::ConsumerRequirements consumes);

}  // namespace tamric::ab_media::v1
