// Validation format version 5: version 4's sub-graph and script text, with the option to force Spark; small inputs are
// searched and written with pandas.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "error.h"
#include "proto/data_room.h"
#include "validation/shared/frame.h"

namespace tamric::validation::v5 {

// As validation::v4::build_validation_node; when force_spark_validation is
// true the validation command ends with "--force-spark".
Status build_validation_node(shared::ElementList elements, std::string_view table_id,
                             std::string_view input_node_id, shared::ValidationConfigArg validation_config,
                             std::string_view static_content_specification_id,
                             std::uint32_t static_content_worker_protocol, std::string_view python_specification_id,
                             std::uint32_t python_worker_protocol, bool should_write_parquet,
                             bool force_spark_validation);

}  // namespace tamric::validation::v5
