#include "media_common/node_names.h"

namespace tamric::media_common {

std::string validation_report_node_id(std::string_view dataset_name) {
  std::string id(dataset_name);
  id += "_validation_report";
  return id;
}

}  // namespace tamric::media_common
