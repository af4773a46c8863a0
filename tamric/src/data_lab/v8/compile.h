// Data labs of compute version v8: the v7 room validated with format v9, in
// which every table uses one shared Python environment; each data set
// grants that environment's report again.
#pragma once

#include <string>
#include <string_view>

#include "data_lab/compute.h"
#include "data_lab/document.h"
#include "data_lab/v0/room.h"
#include "data_lab/v7/compile.h"
#include "error.h"
#include "feature/requirements.h"
#include "proto/data_room.h"
#include "validation/v9/mod.h"

namespace tamric::data_lab::v8 {

// The report node of the shared validation environment, for every table.
std::string shared_env_report_node_id(std::string_view table_id);

inline constexpr v0::RoomTraits kTraits = [] {
  v0::RoomTraits traits = v7::kTraits;
  traits.validation_builder = &v7::build_validation<&validation::v9::build_validation_node>;
  traits.env_report_node_id = &shared_env_report_node_id;
  return traits;
}();

Result<proto::DataRoom> compile(const DataLabComputeV8& compute, const FeatureSet& features,
                                const feature::Requirements& provides);

}  // namespace tamric::data_lab::v8
