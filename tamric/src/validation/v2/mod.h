// Validation format version 2: the pandas validation script, run on the
// worker's own Python. Version 3 places the same sub-graph.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "error.h"
#include "proto/data_room.h"
#include "validation/shared/frame.h"

namespace tamric::validation::v2 {

inline constexpr shared::VersionTraits kTraits{
    .script = "validation/v2/run_validation.py",
    .log_node = false,
    .environment = shared::Environment::kNone,
    .requirements = {},
    .script_version = {},
};

// The command of "{id}_validation".
std::span<const std::string_view> validation_command();

// Appends the table's validation sub-graph to elements: "__validation_script"
// and "__validation_check" when missing, then "{id}_validation_config",
// "{id}_validation", "{id}_validation_report" and "{id}_validation_check".
Status build_validation_node(shared::ElementList elements, std::string_view table_id,
                             std::string_view input_node_id, shared::ValidationConfigArg validation_config,
                             std::string_view static_content_specification_id,
                             std::uint32_t static_content_worker_protocol, std::string_view python_specification_id,
                             std::uint32_t python_worker_protocol);

}  // namespace tamric::validation::v2
