/*
 * Places the validation sub-graph by handing everything to version 9's shared-environment builder,
 * adding only the template path of its own requirements text. The builder's Status is returned
 * unchanged.
 */
#include "validation/v15/mod.h"

#include "validation/v9/mod.h"

namespace tamric::validation::v15 {

// The input node comes before the table id here, the reverse of versions 2 to 8. Both are string
// views, so swapped arguments would still compile.
Status build_validation_node(shared::ElementList elements, std::string_view input_node_id,
                             std::string_view table_id, shared::ValidationConfigArg validation_config,
                             std::string_view static_content_specification_id,
                             std::uint32_t static_content_worker_protocol, std::string_view python_specification_id,
                             std::uint32_t python_worker_protocol, bool should_write_parquet,
                             bool force_spark_validation, bool should_drop_invalid_rows) {
  // Fails, as the builder does, when elements holds just one of the environment's creation and
  // activation nodes.
  return v9::build_shared_environment_sub_graph("validation/v15/requirements.txt", elements, input_node_id,
                                                table_id, validation_config, static_content_specification_id,
                                                static_content_worker_protocol, python_specification_id,
                                                python_worker_protocol, should_write_parquet,
                                                force_spark_validation, should_drop_invalid_rows);
}

}  // namespace tamric::validation::v15
