/*
 * Appends "_validation" to the table name and lets the v9 environment code form the report's node
 * id from that.
 */
#include "ab_media/v2/node_names.h"

#include "data_science/v9/env/env.h"

namespace tamric::ab_media::v2 {

std::string table_validation_env_report_node_id(std::string_view table_name) {
  std::string base(table_name);
  base += "_validation";
  return data_science::v9::env::env_report_node_id(base);
}

}  // namespace tamric::ab_media::v2
