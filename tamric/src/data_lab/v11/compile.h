// Data labs of compute version v11: the v10 room validated with format v12,
// with the package archive that offers its own Spark session and the script
// that opens it (logging the package at DEBUG level).
#pragma once

#include <string_view>

#include "data_lab/compute.h"
#include "data_lab/document.h"
#include "data_lab/v0/room.h"
#include "data_lab/v10/compile.h"
#include "error.h"
#include "feature/requirements.h"
#include "proto/data_room.h"
#include "validation/v12/mod.h"

namespace tamric::data_lab::v11 {

inline constexpr std::string_view kMediaPackageArchive = "data_lab_v11";
inline constexpr std::string_view kPublisherDataStatisticsScript = "data_lab/v11/publisher_data_statistics.py";

inline constexpr v0::RoomTraits kTraits = [] {
  v0::RoomTraits traits = v10::kTraits;
  traits.validation_builder = &v7::build_validation<&validation::v12::build_validation_node>;
  traits.script = kPublisherDataStatisticsScript;
  traits.archive = kMediaPackageArchive;
  return traits;
}();

Result<proto::DataRoom> compile(const DataLabComputeV11& compute, const FeatureSet& features,
                                const feature::Requirements& provides);

}  // namespace tamric::data_lab::v11
