// Data labs of compute version v1: the v0 room with the pair-form users
// layout (a user may have several matching ids) and the statistics "v1".
#pragma once

#include "data_lab/compute.h"
#include "data_lab/document.h"
#include "data_lab/v0/compile.h"
#include "data_lab/v0/room.h"
#include "media_common/layouts.h"
#include "error.h"
#include "feature/requirements.h"
#include "proto/data_room.h"

namespace tamric::data_lab::v1 {

inline constexpr v0::RoomTraits kTraits{
    .users_layout = &media_common::users_validation_config,
    .validation_builder = &v0::build_validation_v2,
    .validation_log_permissions = false,
    .segments_optional = false,
    .statistics_paths = v0::StatisticsPaths::kDirectories,
    .script = v0::kStatisticsScript,
    .script_version = "v1",
    .archive = {},
};

Result<proto::DataRoom> compile(const DataLabComputeV1& compute, const FeatureSet& features,
                                const feature::Requirements& provides);

}  // namespace tamric::data_lab::v1
