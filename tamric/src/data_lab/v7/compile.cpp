/*
 * Compiles v7 rooms through the shared v0 compiler, with kTraits pointing to the per-table report
 * naming defined here.
 */
#include "data_lab/v7/compile.h"

#include "environment/env.h"

namespace tamric::data_lab::v7 {

// For example, "matching" gives "matching_validation_env_report".
std::string table_env_report_node_id(std::string_view table_id) {
  return environment::table_validation_env_report_node_id(table_id);
}

Result<proto::DataRoom> compile(const DataLabComputeV7& compute, const FeatureSet& features,
                                const feature::Requirements& provides) {
  return v0::compile_room(v0::compute_fields(compute), features, provides, kTraits);
}

}  // namespace tamric::data_lab::v7
