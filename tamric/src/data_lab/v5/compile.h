// Data labs of compute version v5: the v4 room with the newer package
// archive (which sizes Spark after the inputs), validation format v6 and the
// script that asks the package for the Spark settings.
#pragma once

#include <string_view>
#include <vector>

#include "data_lab/compute.h"
#include "data_lab/document.h"
#include "data_lab/v0/room.h"
#include "data_lab/v4/compile.h"
#include "error.h"
#include "feature/requirements.h"
#include "proto/data_room.h"
#include "validation/v6/mod.h"

namespace tamric::data_lab::v5 {

// Also the archive of media insights v4 rooms.
inline constexpr std::string_view kMediaPackageArchive = "data_lab_v5";
inline constexpr std::string_view kStatisticsScript = "data_lab/v5/publisher_data_statistics.py";

inline constexpr v0::RoomTraits kTraits = [] {
  v0::RoomTraits traits = v4::kTraits;
  traits.validation_builder = &v4::build_parquet_validation<&validation::v6::build_validation_node>;
  traits.script = kStatisticsScript;
  traits.archive = kMediaPackageArchive;
  return traits;
}();

// Of the features only "FORCE_SPARK_VALIDATION" has an effect
// ("FIXED_DEMOGRAPHICS_NA_BUG", which every v5 data lab has, announces what
// the archive's statistics do; it changes nothing in the room).
Result<proto::DataRoom> compile(const DataLabComputeV5& compute, const FeatureSet& features,
                                const feature::Requirements& provides);

}  // namespace tamric::data_lab::v5
