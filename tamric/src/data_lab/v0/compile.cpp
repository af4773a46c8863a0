/*
 * Binds data labs of compute version v0 to the shared room builder: the payload is reduced to the
 * common fields and handed to compile_room with kTraits, which calls back into build_validation_v2
 * once per present data set.
 */
#include "data_lab/v0/compile.h"

#include "validation/v2/mod.h"

namespace tamric::data_lab::v0 {

Status build_validation_v2(std::vector<proto::ConfigurationElement>& elements, std::string_view table_id,
                           const validation_config::ValidationConfigV0& layout,
                           const validation::shared::Enclaves& enclaves, bool /*force_spark*/,
                           bool /*drop_invalid_rows*/) {
  // The table id goes in twice because the leaf node that holds the table carries the same id. The
  // two flags are taken only to fit ValidationBuilder and have no effect here.
  return validation::v2::build_validation_node(elements, table_id, table_id, layout,
                                               enclaves.static_content_specification_id,
                                               enclaves.static_content_worker_protocol,
                                               enclaves.python_specification_id, enclaves.python_worker_protocol);
}

Result<proto::DataRoom> compile(const DataLabComputeV0& compute, const FeatureSet& features,
                                const feature::Requirements& provides) {
  return compile_room(compute_fields(compute), features, provides, kTraits);
}

}  // namespace tamric::data_lab::v0
