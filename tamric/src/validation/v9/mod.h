// Validation format version 9: the sub-graph of version 8, with one Python
// environment, "__validation_python_env", shared by all tables of a data room.
// Versions 10 to 15 differ only in the pinned package version.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "error.h"
#include "proto/data_room.h"
#include "validation/shared/frame.h"

namespace tamric::validation::v9 {

// The sub-graph of versions 9 to 15; requirements is the template path of the
// version's requirements text. Fails when the list holds only one of the
// environment's creation and activation nodes.
Status build_shared_environment_sub_graph(
    std::string_view requirements, shared::ElementList elements, std::string_view input_node_id,
    std::string_view table_id, shared::ValidationConfigArg validation_config,
    std::string_view static_content_specification_id, std::uint32_t static_content_worker_protocol,
    std::string_view python_specification_id, std::uint32_t python_worker_protocol, bool should_write_parquet,
    bool force_spark_validation, bool should_drop_invalid_rows);

// Unlike versions 2 to 8, the input node comes before the table id.
Status build_validation_node(shared::ElementList elements, std::string_view input_node_id,
                             std::string_view table_id, shared::ValidationConfigArg validation_config,
                             std::string_view static_content_specification_id,
                             std::uint32_t static_content_worker_protocol, std::string_view python_specification_id,
                             std::uint32_t python_worker_protocol, bool should_write_parquet,
                             bool force_spark_validation, bool should_drop_invalid_rows);

}  // namespace tamric::validation::v9
