// Data labs of compute version v13: the v12 room whose statistics run in a
// Python environment of their own ("__data_lab_python_env", built first in
// the room; the publisher may read its report) with a second, API package
// archive beside the media package. The statistics container depends on
// what it mounts, in mount order (no longer on the check nodes), and the
// embeddings layout requires a scope.
#pragma once

#include <cstdint>
#include <string_view>

#include "data_lab/compute.h"
#include "data_lab/document.h"
#include "data_lab/v0/room.h"
#include "data_lab/v12/compile.h"
#include "error.h"
#include "feature/requirements.h"
#include "proto/data_room.h"
#include "validation_config/validation_config.h"

namespace tamric::data_lab::v13 {

// The support archives of v13 and v14 rooms (`support::archive`); the API
// archive serves v15 too.
inline constexpr std::string_view kMediaPackageArchive = "data_lab_v13";
inline constexpr std::string_view kApiPackageArchive = "data_lab_api";
inline constexpr std::string_view kPublisherDataStatisticsScript = "data_lab/v13/publisher_data_statistics.py";
inline constexpr std::string_view kStatisticsEnvironment = "__data_lab_python_env";
inline constexpr std::string_view kStatisticsEnvironmentRequirements = "data_lab/v13/requirements.txt";

// As v6's layout, with "scope" not null.
validation_config::ValidationConfigV0 embeddings_validation_config(std::uint64_t num_embeddings);

inline constexpr v0::RoomTraits kTraits = [] {
  v0::RoomTraits traits = v12::kTraits;
  traits.script = kPublisherDataStatisticsScript;
  traits.archive = kMediaPackageArchive;
  traits.embeddings_layout = &embeddings_validation_config;
  traits.statistics_environment = kStatisticsEnvironment;
  traits.statistics_environment_requirements = kStatisticsEnvironmentRequirements;
  traits.api_archive = kApiPackageArchive;
  traits.statistics_dependencies = v0::StatisticsDependencies::kMountOrder;
  return traits;
}();

Result<proto::DataRoom> compile(const DataLabComputeV13& compute, const FeatureSet& features,
                                const feature::Requirements& provides);

}  // namespace tamric::data_lab::v13
