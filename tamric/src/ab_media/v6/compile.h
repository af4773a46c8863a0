// Compiling v6 AB media rooms: v4's compile with validation v11.
#pragma once

#include <string_view>

#include "ab_media/data_room/compute.h"
#include "error.h"
#include "feature/flags.h"
#include "media_common/consumer_requirements.h"
#include "proto/data_room.h"

namespace tamric::ab_media::v6 {

// The package v6 rooms carry: v4's archive.
std::string_view media_package_archive();

Result<proto::DataRoom> compile(const AbMediaComputeV6& compute, feature::FeatureList features,
                                media_common::ConsumerRequirements consumes);

}  // namespace tamric::ab_media::v6
