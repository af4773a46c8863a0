/*
 * Builds the v13 room by handing the compute's fields to the shared v0 compiler with kTraits,
 * through which the embeddings layout below is reached.
 */
#include "data_lab/v13/compile.h"

#include "data_lab/v0/layouts.h"

namespace tamric::data_lab::v13 {

validation_config::ValidationConfigV0 embeddings_validation_config(std::uint64_t num_embeddings) {
  validation_config::ValidationConfigV0 config = v0::embeddings_validation_config(num_embeddings);
  // The column is picked by position, so reordering v0's layout would make another column
  // non-null.
  config.columns[1].allow_null = false;
  return config;
}

Result<proto::DataRoom> compile(const DataLabComputeV13& compute, const FeatureSet& features,
                                const feature::Requirements& provides) {
  return v0::compile_room(v0::compute_fields(compute), features, provides, kTraits);
}

}  // namespace tamric::data_lab::v13
