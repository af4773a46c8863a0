/*
 * Compiles v8 rooms through the shared v0 compiler, with kTraits supplying one report id for all
 * tables.
 */
#include "data_lab/v8/compile.h"

#include "environment/env.h"
#include "validation/shared/frame.h"

namespace tamric::data_lab::v8 {

// The unused parameter keeps the signature that the env_report_node_id trait shares with v7;
// "matching" and "segments" give the same id.
std::string shared_env_report_node_id(std::string_view /*table_id*/) {
  return environment::env_report_node_id(validation::shared::kSharedEnvironmentId);
}

Result<proto::DataRoom> compile(const DataLabComputeV8& compute, const FeatureSet& features,
                                const feature::Requirements& provides) {
  return v0::compile_room(v0::compute_fields(compute), features, provides, kTraits);
}

}  // namespace tamric::data_lab::v8
