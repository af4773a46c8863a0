// Node ids that the media compilers form from data set and node names, and
// the permission grants on their debug nodes. Each id must equal, byte for
// byte, the id under which the node's builder adds the node.
#pragma once

#include <string>
#include <string_view>

namespace tamric::media_common {

// <data set>_validation_report, the report node of a table validation.
std::string validation_report_node_id(std::string_view dataset_name);

}  // namespace tamric::media_common
