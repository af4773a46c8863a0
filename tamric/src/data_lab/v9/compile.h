// Data labs of compute version v9: the v8 room validated with format
// v10 (its shared environment pins another validation package).
#pragma once

#include "data_lab/compute.h"
#include "data_lab/document.h"
#include "data_lab/v0/room.h"
#include "data_lab/v8/compile.h"
#include "error.h"
#include "feature/requirements.h"
#include "proto/data_room.h"
#include "validation/v10/mod.h"

namespace tamric::data_lab::v9 {

inline constexpr v0::RoomTraits kTraits = [] {
  v0::RoomTraits traits = v8::kTraits;
  traits.validation_builder = &v7::build_validation<&validation::v10::build_validation_node>;
  return traits;
}();

Result<proto::DataRoom> compile(const DataLabComputeV9& compute, const FeatureSet& features,
                                const feature::Requirements& provides);

}  // namespace tamric::data_lab::v9
