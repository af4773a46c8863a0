// Data labs of compute version v12: the v11 room (its archive and script)
// validated with format v13.
#pragma once

#include "data_lab/compute.h"
#include "data_lab/document.h"
#include "data_lab/v0/room.h"
#include "data_lab/v11/compile.h"
#include "error.h"
#include "feature/requirements.h"
#include "proto/data_room.h"
#include "validation/v13/mod.h"

namespace tamric::data_lab::v12 {

inline constexpr v0::RoomTraits kTraits = [] {
  v0::RoomTraits traits = v11::kTraits;
  traits.validation_builder = &v7::build_validation<&validation::v13::build_validation_node>;
  return traits;
}();

Result<proto::DataRoom> compile(const DataLabComputeV12& compute, const FeatureSet& features,
                                const feature::Requirements& provides);

}  // namespace tamric::data_lab::v12
