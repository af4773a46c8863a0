/*
 * Hands the shared builder this version's constant traits, which ask for a Python environment per
 * table, together with the caller's ids, configuration and options.
 */
#include "validation/v8/mod.h"

namespace tamric::validation::v8 {

Status build_validation_node(shared::ElementList elements, std::string_view table_id,
                             std::string_view input_node_id, shared::ValidationConfigArg validation_config,
                             std::string_view static_content_specification_id,
                             std::uint32_t static_content_worker_protocol, std::string_view python_specification_id,
                             std::uint32_t python_worker_protocol, bool should_write_parquet,
                             bool force_spark_validation, bool should_drop_invalid_rows) {
  // The command is left empty and the options travel in arguments instead. Those are filled by
  // position, Parquet, Spark, then dropping rows; being all bool, a swapped pair would still
  // compile.
  return shared::build_sub_graph(
      elements, kTraits,
      {.table_id = table_id,
       .input_node_id = input_node_id,
       .validation_config = validation_config,
       .enclaves = {static_content_specification_id, static_content_worker_protocol, python_specification_id,
                    python_worker_protocol},
       .validation_command = {},
       .arguments = {should_write_parquet, force_spark_validation, should_drop_invalid_rows}});
}

}  // namespace tamric::validation::v8
