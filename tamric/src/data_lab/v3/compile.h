// Data labs of compute version v3: the v2 room that carries the support
// package `pv_media_dcr` (first, as "pv_media_dcr"), validates with format
// v4 into Parquet files, grants the validation logs too and runs a short
// script that unpacks the package and calls its statistics.
#pragma once

#include <string_view>
#include <vector>

#include "data_lab/compute.h"
#include "data_lab/document.h"
#include "data_lab/v0/room.h"
#include "data_lab/v2/compile.h"
#include "error.h"
#include "feature/requirements.h"
#include "proto/data_room.h"

namespace tamric::data_lab::v3 {

// The support archive of v3 and v4 rooms (`support::archive`).
inline constexpr std::string_view kMediaPackageArchive = "data_lab_v3";
inline constexpr std::string_view kStatisticsScript = "data_lab/v3/publisher_data_statistics.py";

// Validation format v4, writing Parquet.
Status build_validation_v4(std::vector<proto::ConfigurationElement>& elements, std::string_view table_id,
                           const validation_config::ValidationConfigV0& layout,
                           const validation::shared::Enclaves& enclaves, bool force_spark,
                           bool drop_invalid_rows);

inline constexpr v0::RoomTraits kTraits = [] {
  v0::RoomTraits traits = v2::kTraits;
  traits.validation_builder = &build_validation_v4;
  traits.validation_log_permissions = true;
  traits.statistics_paths = v0::StatisticsPaths::kParquetFiles;
  traits.script = kStatisticsScript;
  traits.script_version = {};
  traits.archive = kMediaPackageArchive;
  return traits;
}();

// Features have no effect on a v3 room.
Result<proto::DataRoom> compile(const DataLabComputeV3& compute, const FeatureSet& features,
                                const feature::Requirements& provides);

}  // namespace tamric::data_lab::v3
