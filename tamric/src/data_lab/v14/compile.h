// Data labs of compute version v14: the v13 room validated with format v14.
#pragma once

#include "data_lab/compute.h"
#include "data_lab/document.h"
#include "data_lab/v0/room.h"
#include "data_lab/v13/compile.h"
#include "error.h"
#include "feature/requirements.h"
#include "proto/data_room.h"
#include "validation/v14/mod.h"

namespace tamric::data_lab::v14 {

inline constexpr v0::RoomTraits kTraits = [] {
  v0::RoomTraits traits = v13::kTraits;
  traits.validation_builder = &v7::build_validation<&validation::v14::build_validation_node>;
  return traits;
}();

Result<proto::DataRoom> compile(const DataLabComputeV14& compute, const FeatureSet& features,
                                const feature::Requirements& provides);

}  // namespace tamric::data_lab::v14
