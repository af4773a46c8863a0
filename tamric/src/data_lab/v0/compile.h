// Data labs of compute version v0: the users table holds each user and each
// matching id once; the pandas statistics program "v0".
#pragma once

#include "data_lab/compute.h"
#include "data_lab/document.h"
#include "data_lab/v0/layouts.h"
#include "data_lab/v0/room.h"
#include "error.h"
#include "feature/requirements.h"
#include "proto/data_room.h"

namespace tamric::data_lab::v0 {

// The pandas statistics program of v0 to v2; its ⟦version⟧ picks the rules.
inline constexpr std::string_view kStatisticsScript = "data_lab/v0/publisher_data_statistics.py";

// Validation format v2 for every table of versions v0 to v2.
Status build_validation_v2(std::vector<proto::ConfigurationElement>& elements, std::string_view table_id,
                           const validation_config::ValidationConfigV0& layout,
                           const validation::shared::Enclaves& enclaves, bool force_spark,
                           bool drop_invalid_rows);

inline constexpr RoomTraits kTraits{
    .users_layout = &users_validation_config,
    .validation_builder = &build_validation_v2,
    .validation_log_permissions = false,
    .segments_optional = false,
    .statistics_paths = StatisticsPaths::kDirectories,
    .script = kStatisticsScript,
    .script_version = "v0",
    .archive = {},
};

// Features have no effect on a v0 room.
Result<proto::DataRoom> compile(const DataLabComputeV0& compute, const FeatureSet& features,
                                const feature::Requirements& provides);

}  // namespace tamric::data_lab::v0
