// Data labs of compute version v4: the v3 room (same archive and script)
// validated with format v5, which forces Spark when the data lab has the
// feature "FORCE_SPARK_VALIDATION".
#pragma once

#include <string_view>
#include <vector>

#include "data_lab/compute.h"
#include "data_lab/document.h"
#include "data_lab/v0/room.h"
#include "data_lab/v3/compile.h"
#include "error.h"
#include "feature/requirements.h"
#include "proto/data_room.h"
#include "validation/v5/mod.h"

namespace tamric::data_lab::v4 {

inline constexpr std::string_view kMediaPackageArchive = v3::kMediaPackageArchive;

// The statistics container's mounts (D, D + "_validation") and the
// dependencies D + "_validation_check" of the present data sets.
using v0::validation_check_node_ids;
using v0::validation_node_name_pairs;

// A validation format that takes the force-Spark choice but keeps invalid
// rows (v5 and v6 here), writing Parquet.
template <auto kBuilder>
Status build_parquet_validation(std::vector<proto::ConfigurationElement>& elements, std::string_view table_id,
                                const validation_config::ValidationConfigV0& layout,
                                const validation::shared::Enclaves& enclaves, bool force_spark,
                                bool /*drop_invalid_rows*/) {
  return kBuilder(elements, table_id, table_id, layout, enclaves.static_content_specification_id,
                  enclaves.static_content_worker_protocol, enclaves.python_specification_id,
                  enclaves.python_worker_protocol, /*should_write_parquet=*/true, force_spark);
}

inline constexpr v0::RoomTraits kTraits = [] {
  v0::RoomTraits traits = v3::kTraits;
  traits.validation_builder = &build_parquet_validation<&validation::v5::build_validation_node>;
  return traits;
}();

// Of the features only "FORCE_SPARK_VALIDATION" has an effect.
Result<proto::DataRoom> compile(const DataLabComputeV4& compute, const FeatureSet& features,
                                const feature::Requirements& provides);

}  // namespace tamric::data_lab::v4
