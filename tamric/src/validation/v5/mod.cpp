/*
 * Places version 4's sub-graph under the script version "v5" and passes on the caller's choice
 * about Spark.
 */
#include "validation/v5/mod.h"

#include "validation/v4/mod.h"

namespace tamric::validation::v5 {

Status build_validation_node(shared::ElementList elements, std::string_view table_id,
                             std::string_view input_node_id, shared::ValidationConfigArg validation_config,
                             std::string_view static_content_specification_id,
                             std::uint32_t static_content_worker_protocol, std::string_view python_specification_id,
                             std::uint32_t python_worker_protocol, bool should_write_parquet,
                             bool force_spark_validation) {
  // The bool becomes an optional that is always set. True gives a command of 15 words ending in
  // "--force-spark"; false gives the same 14 words as version 4.
  return v4::build_subprocess_sub_graph("v5", elements, table_id, input_node_id, validation_config,
                                        static_content_specification_id, static_content_worker_protocol,
                                        python_specification_id, python_worker_protocol, should_write_parquet,
                                        force_spark_validation);
}

}  // namespace tamric::validation::v5
