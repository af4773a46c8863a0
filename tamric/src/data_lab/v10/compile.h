// Data labs of compute version v10: the v9 room validated with format
// v11 (its shared environment pins another validation package).
#pragma once

#include "data_lab/compute.h"
#include "data_lab/document.h"
#include "data_lab/v0/room.h"
#include "data_lab/v9/compile.h"
#include "error.h"
#include "feature/requirements.h"
#include "proto/data_room.h"
#include "validation/v11/mod.h"

namespace tamric::data_lab::v10 {

inline constexpr v0::RoomTraits kTraits = [] {
  v0::RoomTraits traits = v9::kTraits;
  traits.validation_builder = &v7::build_validation<&validation::v11::build_validation_node>;
  return traits;
}();

Result<proto::DataRoom> compile(const DataLabComputeV10& compute, const FeatureSet& features,
                                const feature::Requirements& provides);

}  // namespace tamric::data_lab::v10
