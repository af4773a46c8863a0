/*
 * Forms node ids by appending fixed suffixes to given names, and pairs the ids of debug nodes with
 * the permissions granted on them.
 */
#include "media_common/node_names.h"

namespace tamric::media_common {

std::string validation_report_node_id(std::string_view dataset_name) {
  std::string id(dataset_name);
  id += "_validation_report";
  return id;
}

std::vector<PermissionGrant> log_and_timer_report_grants(const std::vector<std::string>& node_names) {
  constexpr ParticipantMarks kEveryoneButModelQuality{true, true, true, true, true, false};
  std::vector<PermissionGrant> grants;
  // Two suffixes times two permissions make four grants per name, so two names reserve room for
  // eight.
  grants.reserve(node_names.size() * 4);
  for (const auto& name : node_names) {
    for (const char* suffix : {"_log", "_timer_report"}) {
      std::string id = name + suffix;
      grants.push_back({proto::Permission::execute_compute(id), kEveryoneButModelQuality});
      grants.push_back({proto::Permission::retrieve_compute_result(id), kEveryoneButModelQuality});
    }
  }
  return grants;
}

}  // namespace tamric::media_common
