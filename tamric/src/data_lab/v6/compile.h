// Data labs of compute version v6: the v5 room with the package archive in
// which the matchable users' segment shares count each user once, and the
// script that reads each data set's "path" as a JSON member.
#pragma once

#include <string_view>

#include "data_lab/compute.h"
#include "data_lab/document.h"
#include "data_lab/v0/layouts.h"
#include "data_lab/v0/room.h"
#include "data_lab/v5/compile.h"
#include "error.h"
#include "feature/requirements.h"
#include "proto/data_room.h"

namespace tamric::data_lab::v6 {

// The support archive of v6 to v10 rooms (`support::archive`).
inline constexpr std::string_view kMediaPackageArchive = "data_lab_v6";
// The statistics script of v6 to v10 rooms.
inline constexpr std::string_view kPublisherDataStatisticsScript = "data_lab/v6/publisher_data_statistics.py";

// The embeddings layout of v0 serves v6 to v12 unchanged.
using v0::embeddings_validation_config;

inline constexpr v0::RoomTraits kTraits = [] {
  v0::RoomTraits traits = v5::kTraits;
  traits.script = kPublisherDataStatisticsScript;
  traits.archive = kMediaPackageArchive;
  return traits;
}();

// Of the features only "FORCE_SPARK_VALIDATION" has an effect.
Result<proto::DataRoom> compile(const DataLabComputeV6& compute, const FeatureSet& features,
                                const feature::Requirements& provides);

}  // namespace tamric::data_lab::v6
