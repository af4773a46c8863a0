// Data labs of compute version v7: the v6 room whose data sets carry the
// short ids "matching", "segments", "demographics" and "embeddings",
// validated with format v8 (a Python environment per table, rows dropped on
// "DROP_INVALID_ROWS"); each data set grants the report of its table's
// environment. The statistics configuration keeps its "dataset_*" members.
#pragma once

#include <string_view>
#include <vector>

#include "data_lab/compute.h"
#include "data_lab/document.h"
#include "data_lab/v0/room.h"
#include "data_lab/v6/compile.h"
#include "error.h"
#include "feature/requirements.h"
#include "proto/data_room.h"
#include "validation/v8/mod.h"

namespace tamric::data_lab::v7 {

// The archive and script of v6, byte for byte.
inline constexpr std::string_view kMediaPackageArchive = v6::kMediaPackageArchive;
inline constexpr std::string_view kPublisherDataStatisticsScript = v6::kPublisherDataStatisticsScript;

// The node ids of v7 and later rooms, whatever the features
// ("MDCR_DATA_NODE_NAMES" included).
inline constexpr v0::DataSetIds kDataSetIds{"matching", "segments", "demographics", "embeddings"};

// A validation format that takes both choices, writing Parquet. Each data set
// is its own table, so its id is passed as the table and as the validated
// node (whichever the format takes first).
template <auto kBuilder>
Status build_validation(std::vector<proto::ConfigurationElement>& elements, std::string_view table_id,
                        const validation_config::ValidationConfigV0& layout,
                        const validation::shared::Enclaves& enclaves, bool force_spark, bool drop_invalid_rows) {
  return kBuilder(elements, table_id, table_id, layout, enclaves.static_content_specification_id,
                  enclaves.static_content_worker_protocol, enclaves.python_specification_id,
                  enclaves.python_worker_protocol, /*should_write_parquet=*/true, force_spark, drop_invalid_rows);
}

// "<table>_validation_env_report".
std::string table_env_report_node_id(std::string_view table_id);

inline constexpr v0::RoomTraits kTraits = [] {
  v0::RoomTraits traits = v6::kTraits;
  traits.validation_builder = &build_validation<&validation::v8::build_validation_node>;
  traits.data_set_ids = kDataSetIds;
  traits.env_report_node_id = &table_env_report_node_id;
  return traits;
}();

// Of the features "FORCE_SPARK_VALIDATION" and "DROP_INVALID_ROWS" have an
// effect.
Result<proto::DataRoom> compile(const DataLabComputeV7& compute, const FeatureSet& features,
                                const feature::Requirements& provides);

}  // namespace tamric::data_lab::v7
