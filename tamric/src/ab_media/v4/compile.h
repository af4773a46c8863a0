// Compiling v4 AB media rooms: the v2 frame around the shared graph, with
// validation v9, v3's grants without the data partners' grants on
// "ingest_audiences_report", the v2/v3 scripts and the v2 archive. v5 and v6
// differ only in their validation builder: they pass their row to
// compile_with_row.
#pragma once

#include <string_view>

#include "ab_media/data_room/compute.h"
#include "ab_media/v2/graph.h"
#include "error.h"
#include "feature/flags.h"
#include "media_common/compute_record.h"
#include "media_common/consumer_requirements.h"
#include "proto/data_room.h"

namespace tamric::ab_media::v4 {

// The package v4 rooms carry: the v2 archive.
std::string_view media_package_archive();

// v4's row: validation v9, the v4 grants, the v2 archive.
const v2::GraphTraits& graph_traits();

// The room of any version from v4 on, given its row.
Result<proto::DataRoom> compile_with_row(const media_common::ComputeMembers& compute,
                                         const feature::FeatureList& features, const v2::GraphTraits& row);

Result<proto::DataRoom> compile(const AbMediaComputeV4& compute, feature::FeatureList features,
                                media_common::ConsumerRequirements consumes);

}  // namespace tamric::ab_media::v4
