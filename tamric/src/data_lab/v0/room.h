// The data room of a data lab of every version, built once for all of them:
// the attestation elements, per present data set its leaf and validation
// sub-graph, the statistics script, its configuration and the statistics
// container, the publisher's authentication method and single user
// permission. A version is a `RoomTraits` value: which layouts, script,
// validation builder and statistics paths it uses, whether segments are
// optional, which support archives (if any) it carries first, the node ids
// of its data sets, the environment report its publisher may read per data
// set, and the Python environment (if any) its statistics run in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "compiler/enclave_specification.h"
#include "data_lab/compute.h"
#include "data_lab/document.h"
#include "data_lab/v0/layouts.h"
#include "error.h"
#include "feature/requirements.h"
#include "proto/data_room.h"
#include "proto/permission.h"
#include "validation/shared/nodes.h"
#include "validation_config/format_type.h"
#include "validation_config/validation_config.h"

namespace tamric::data_lab::v0 {

// The members of a compute payload that the room uses; every compute
// version v0 to v15 has the same nine.
struct ComputeFields {
  std::string_view id;
  std::string_view name;
  std::string_view publisher_email;
  std::uint64_t num_embeddings = 0;
  validation_config::FormatType matching_id_format = validation_config::FormatType::String;
  const std::optional<validation_config::HashingAlgorithm>* matching_id_hashing_algorithm = nullptr;
  std::string_view authentication_root_certificate_pem;
  const tamric::compiler::EnclaveSpecification* driver_enclave_specification = nullptr;
  const tamric::compiler::EnclaveSpecification* python_enclave_specification = nullptr;
};

template <std::size_t V>
ComputeFields compute_fields(const DataLabComputeOf<V>& compute) {
  return ComputeFields{compute.id,
                       compute.name,
                       compute.publisher_email,
                       compute.num_embeddings,
                       compute.matching_id_format,
                       &compute.matching_id_hashing_algorithm,
                       compute.authentication_root_certificate_pem,
                       &compute.driver_enclave_specification,
                       &compute.python_enclave_specification};
}

// Where the statistics configuration points the script at a data set D.
enum class StatisticsPaths {
  kDirectories,   // "/input/D"; absent data sets left out of the file
  kParquetFiles,  // "/input/D/dataset.parquet"; absent data sets written null
};

// Appends the validation sub-graph of the table `table_id` (also the node it
// validates); force_spark is the data lab's "FORCE_SPARK_VALIDATION" and
// drop_invalid_rows its "DROP_INVALID_ROWS" (never for embeddings), which
// only the builders that know the options pass on.
using ValidationBuilder = Status (*)(std::vector<proto::ConfigurationElement>& elements, std::string_view table_id,
                                     const validation_config::ValidationConfigV0& layout,
                                     const validation::shared::Enclaves& enclaves, bool force_spark,
                                     bool drop_invalid_rows);

// The report node of the Python environment that validates the table
// `table_id`, on which the publisher gets the third and fourth permission of
// each data set.
using EnvReportNodeId = std::string (*)(std::string_view table_id);

// The data sets in their fixed order; a statistics configuration member
// belongs to each, whatever its node id.
enum class DataSetKind : std::size_t { kUsers, kSegments, kDemographics, kEmbeddings };
inline constexpr std::size_t kDataSetKinds = 4;

// The node ids of the data sets, by kind.
using DataSetIds = std::array<std::string_view, kDataSetKinds>;
inline constexpr DataSetIds kDatasetPrefixedIds{"dataset_users", "dataset_segments", "dataset_demographics",
                                                "dataset_embeddings"};

using UsersLayout = validation_config::ValidationConfigV0 (*)(
    validation_config::FormatType matching_id_format,
    const std::optional<validation_config::HashingAlgorithm>& hashing);
using EmbeddingsLayout = validation_config::ValidationConfigV0 (*)(std::uint64_t num_embeddings);

// The dependencies of the statistics container.
enum class StatisticsDependencies {
  // The configuration, the script, [the archive], each D_validation, then
  // each D_validation_check (which nothing mounts).
  kConfigurationFirstWithChecks,
  // The nodes of its mounts, in mount order.
  kMountOrder,
};

struct RoomTraits {
  UsersLayout users_layout = nullptr;
  ValidationBuilder validation_builder = nullptr;
  // Permissions on "D_validation_log" too (the builders that append one).
  bool validation_log_permissions = false;
  // Segments are present only when provided as a data set; otherwise always.
  bool segments_optional = false;
  StatisticsPaths statistics_paths = StatisticsPaths::kDirectories;
  std::string_view script;          // template path of the statistics script
  std::string_view script_version;  // its ⟦version⟧, or empty when it has none
  // The support archive placed first as the node "pv_media_dcr" and mounted
  // as "pv_media_dcr.tar.gz"; empty for none.
  std::string_view archive;
  DataSetIds data_set_ids = kDatasetPrefixedIds;
  // None: the data sets grant nothing on an environment.
  EnvReportNodeId env_report_node_id = nullptr;
  EmbeddingsLayout embeddings_layout = &embeddings_validation_config;
  // The Python environment that the statistics container runs in, built
  // first in the room from the requirements template, whose report the
  // publisher may read; empty for none (the container runs "python3").
  std::string_view statistics_environment = {};
  std::string_view statistics_environment_requirements = {};
  // A second support archive placed after the first as the node
  // "pv_media_dcr_api" and mounted fourth as "pv_media_dcr_api.tar.gz";
  // empty for none.
  std::string_view api_archive = {};
  StatisticsDependencies statistics_dependencies = StatisticsDependencies::kConfigurationFirstWithChecks;
};

// The working record of one compilation.
struct DataLabCompileContext {
  std::string driver_attestation_id;
  std::string python_attestation_id;
  std::vector<proto::Permission> permissions;
  std::vector<proto::ConfigurationElement> elements;
  const ComputeFields& compute;
  const FeatureSet& features;
  const feature::Requirements& provides;
  std::uint32_t driver_worker_protocol = 0;
  std::uint32_t python_worker_protocol = 0;

  void add_permissions(std::vector<proto::Permission> list);
};

// True when the optional or the required list of `provides` holds the flag
// `data_type` with the value DATASET.
bool provides_dataset(const feature::Requirements& provides, std::string_view data_type);

// (D, D + "_validation") and D + "_validation_check" for each present data
// set D, in order: the statistics container's mounts and dependencies.
std::vector<std::pair<std::string, std::string>> validation_node_name_pairs(const std::vector<std::string>& ids);
std::vector<std::string> validation_check_node_ids(const std::vector<std::string>& ids);

// Appends every element from the attestation specifications to the
// authentication method, and the publisher's permissions.
Status build_nodes(DataLabCompileContext& context, const RoomTraits& traits);

// The whole room: the archive node when the version has one, build_nodes,
// the publisher's user permission.
Result<proto::DataRoom> compile_room(const ComputeFields& compute, const FeatureSet& features,
                                     const feature::Requirements& provides, const RoomTraits& traits);

}  // namespace tamric::data_lab::v0
