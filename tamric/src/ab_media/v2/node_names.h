// Node ids that AB media v2 (and data lab v7) form for their tables.
#pragma once

#include <string>
#include <string_view>

namespace tamric::ab_media::v2 {

// The report node of the custom environment that the table validation of
// one table creates under the base id <table>_validation.
std::string table_validation_env_report_node_id(std::string_view table_name);

}  // namespace tamric::ab_media::v2
