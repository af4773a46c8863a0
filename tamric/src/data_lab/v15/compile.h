// Data labs of compute version v15: the v14 room validated with format v15,
// with a media package archive of its own.
#pragma once

#include <string_view>

#include "data_lab/compute.h"
#include "data_lab/document.h"
#include "data_lab/v0/room.h"
#include "data_lab/v14/compile.h"
#include "error.h"
#include "feature/requirements.h"
#include "proto/data_room.h"
#include "validation/v15/mod.h"

namespace tamric::data_lab::v15 {

inline constexpr std::string_view kMediaPackageArchive = "data_lab_v15";

inline constexpr v0::RoomTraits kTraits = [] {
  v0::RoomTraits traits = v14::kTraits;
  traits.validation_builder = &v7::build_validation<&validation::v15::build_validation_node>;
  traits.archive = kMediaPackageArchive;
  return traits;
}();

Result<proto::DataRoom> compile(const DataLabComputeV15& compute, const FeatureSet& features,
                                const feature::Requirements& provides);

}  // namespace tamric::data_lab::v15
