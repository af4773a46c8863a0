/*
 * Passes the v15 compute's fields to the shared v0 compiler; what sets v15 apart comes in through
 * kTraits.
 */
#include "data_lab/v15/compile.h"

namespace tamric::data_lab::v15 {

Result<proto::DataRoom> compile(const DataLabComputeV15& compute, const FeatureSet& features,
                                const feature::Requirements& provides) {
  return v0::compile_room(v0::compute_fields(compute), features, provides, kTraits);
}

}  // namespace tamric::data_lab::v15
