// Data labs of compute version v2: the v1 room in which segments, too, are
// present only when provided; the statistics "v2" accept their absence.
#pragma once

#include "data_lab/compute.h"
#include "data_lab/document.h"
#include "data_lab/v0/room.h"
#include "data_lab/v1/compile.h"
#include "error.h"
#include "feature/requirements.h"
#include "proto/data_room.h"

namespace tamric::data_lab::v2 {

inline constexpr v0::RoomTraits kTraits = [] {
  v0::RoomTraits traits = v1::kTraits;
  traits.segments_optional = true;
  traits.script_version = "v2";
  return traits;
}();

Result<proto::DataRoom> compile(const DataLabComputeV2& compute, const FeatureSet& features,
                                const feature::Requirements& provides);

}  // namespace tamric::data_lab::v2
