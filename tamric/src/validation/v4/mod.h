// Validation format version 4: the numbered, chunked validation script, run on
// the worker's own Python, with a node that copies the validation's log out.
// Versions 5 to 7 place the same sub-graph with their own script and the
// option to force Spark.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error.h"
#include "proto/data_room.h"
#include "validation/shared/frame.h"

namespace tamric::validation::v4 {

// One script text serves versions 4 to 7; the version stamped into it picks
// the behaviour of that version.
inline constexpr std::string_view kScript = "validation/v4/run_validation.py";

// The command of "{id}_validation": 14 elements, and "--force-spark" as the
// fifteenth when force_spark_validation is set and true (versions 5 to 7).
std::vector<std::string_view> validation_command(bool should_write_parquet,
                                                 std::optional<bool> force_spark_validation);

// The sub-graph of versions 4 to 7; script_version is the version's name
// ("v4" to "v7"); force_spark_validation is absent for version 4.
Status build_subprocess_sub_graph(std::string_view script_version, shared::ElementList elements,
                                  std::string_view table_id, std::string_view input_node_id,
                                  shared::ValidationConfigArg validation_config,
                                  std::string_view static_content_specification_id,
                                  std::uint32_t static_content_worker_protocol,
                                  std::string_view python_specification_id, std::uint32_t python_worker_protocol,
                                  bool should_write_parquet, std::optional<bool> force_spark_validation);

// Appends "__validation_script" and "__validation_check" when missing, then
// "{id}_validation_config", "{id}_validation", "{id}_validation_log",
// "{id}_validation_report" and "{id}_validation_check". The validated data
// set is written as Parquet when should_write_parquet, else as CSV.
Status build_validation_node(shared::ElementList elements, std::string_view table_id,
                             std::string_view input_node_id, shared::ValidationConfigArg validation_config,
                             std::string_view static_content_specification_id,
                             std::uint32_t static_content_worker_protocol, std::string_view python_specification_id,
                             std::uint32_t python_worker_protocol, bool should_write_parquet);

}  // namespace tamric::validation::v4
