// Validation format version 11: version 9's sub-graph with its own pinned
// validation package.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "error.h"
#include "proto/data_room.h"
#include "validation/shared/frame.h"

namespace tamric::validation::v11 {

// As validation::v9::build_validation_node.
Status build_validation_node(shared::ElementList elements, std::string_view input_node_id,
                             std::string_view table_id, shared::ValidationConfigArg validation_config,
                             std::string_view static_content_specification_id,
                             std::uint32_t static_content_worker_protocol, std::string_view python_specification_id,
                             std::uint32_t python_worker_protocol, bool should_write_parquet,
                             bool force_spark_validation, bool should_drop_invalid_rows);

}  // namespace tamric::validation::v11
