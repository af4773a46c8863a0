// The compute graph of v2 to v6 AB media rooms. Every version adds the same
// nodes, scripts and mounts; they differ in the validation builder of their
// tables and in some grants, which their traits value gives.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "ab_media/data_room/compute.h"
#include "ab_media/v2/build_context.h"
#include "error.h"
#include "media_common/node_names.h"
#include "validation/shared/element_list.h"
#include "validation/shared/frame.h"
#include "validation_config/validation_config.h"

namespace tamric::ab_media::v2 {

// The grant rows a version takes: a row names the versions it holds for.
// v4 is v3 without the data partners' grants on "ingest_audiences_report";
// v5 and v6 grant as v4.
enum class GrantVersion : std::uint8_t { V2 = 1, V3 = 2, V4 = 4 };

// The script texts of a version's Python nodes. v7's open the package's
// session without naming the files they read; the nodes, the bodies of the
// other nodes and all mounts are the same.
enum class ScriptSet : std::uint8_t { V2, V7 };

struct GraphTraits {
  // The table validation builder (elements, leaf id, table id, config,
  // driver id and protocol, Python id and protocol, write parquet, force
  // Spark, drop invalid rows); the leaf and the table id are the table name.
  using ValidationBuilder = Status (*)(validation::shared::ElementList, std::string_view, std::string_view,
                                      validation::shared::ValidationConfigArg, std::string_view, std::uint32_t,
                                      std::string_view, std::uint32_t, bool, bool, bool);
  ValidationBuilder build_validation_node;
  validation_config::ValidationConfigV0 (*audiences_validation_config)(validation_config::FormatType);
  GrantVersion grants;
  // The support package archive the rooms carry as "pv_media_dcr".
  std::string_view (*media_package_archive)();
  ScriptSet scripts = ScriptSet::V2;
};

// Appends the whole graph: "config.json", the environment
// "pv_media_dcr_python", "pv_media_dcr", the attestation elements, the four
// validated tables and the two other leaves, the Python nodes every room has
// and those the features ask for, the debug copies, and
// "authentication_method" last; then grants the permission table. Fails on a
// bad attestation specification or where a validation or node builder
// fails; the context is then incomplete.
// Execute and retrieve on <dataset>_validation, then on
// <dataset>_validation_log, for every group but the model-quality
// participant: what debug mode opens of a validated table.
std::vector<media_common::PermissionGrant> validation_debug_permissions(std::string_view dataset);

template <typename Compute>
Status build_graph(AbMediaBuildContext<Compute>& context, const GraphTraits& traits);

extern template Status build_graph(AbMediaBuildContext<AbMediaComputeV2>&, const GraphTraits&);
extern template Status build_graph(AbMediaBuildContext<AbMediaComputeV3>&, const GraphTraits&);
// From v4 on the graph reads the payload through the members every version
// shares: one instantiation serves them all.
extern template Status build_graph(AbMediaBuildContext<media_common::ComputeMembers>&, const GraphTraits&);

}  // namespace tamric::ab_media::v2
