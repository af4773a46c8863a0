// Compiling v3 AB media rooms: the v2/v3 frame around the shared v2/v3
// graph, with validation v9 (one validation environment for all tables).
#pragma once

#include <string>
#include <string_view>

#include "ab_media/data_room/compute.h"
#include "ab_media/v2/build_context.h"
#include "error.h"
#include "feature/flags.h"
#include "media_common/consumer_requirements.h"
#include "proto/data_room.h"
#include "validation_config/format_type.h"
#include "validation_config/validation_config.h"

namespace tamric::ab_media::v3 {

// The package v3 rooms carry: the v2 archive.
std::string_view media_package_archive();

// The audiences data set: "matching_id" (the format) and "audience_type",
// unique per pair.
validation_config::ValidationConfigV0 audiences_validation_config(validation_config::FormatType format);

// "__validation_python_env_env_report", the report of the validation
// environment all tables share.
std::string validation_env_report_node_id();

Status build_nodes(v2::AbMediaBuildContext<AbMediaComputeV3>& context);

Result<proto::DataRoom> compile(const AbMediaComputeV3& compute, feature::FeatureList features,
                                media_common::ConsumerRequirements consumes);

}  // namespace tamric::ab_media::v3
