// Validation format version 8: the validation package, installed into a
// Python environment of the table's own, run by a short script that reads its
// options from "args.json".
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "error.h"
#include "proto/data_room.h"
#include "validation/shared/frame.h"

namespace tamric::validation::v8 {

// The package script; versions 9 to 15 place the same text.
inline constexpr std::string_view kScript = "validation/v8/run_validation.py";

inline constexpr shared::VersionTraits kTraits{
    .script = kScript,
    .log_node = true,
    .environment = shared::Environment::kPerTable,
    .requirements = "validation/v8/requirements.txt",
    .script_version = {},
};

// Appends the environment "{id}_validation" (unless its activation script is
// already there), the shared script nodes when missing, then
// "{id}_validation_args", "{id}_validation_config", "{id}_validation",
// "{id}_validation_log", "{id}_validation_report" and "{id}_validation_check".
// The three truth values only go into "args.json".
Status build_validation_node(shared::ElementList elements, std::string_view table_id,
                             std::string_view input_node_id, shared::ValidationConfigArg validation_config,
                             std::string_view static_content_specification_id,
                             std::uint32_t static_content_worker_protocol, std::string_view python_specification_id,
                             std::uint32_t python_worker_protocol, bool should_write_parquet,
                             bool force_spark_validation, bool should_drop_invalid_rows);

}  // namespace tamric::validation::v8
