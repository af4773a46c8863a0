#include "ab_media/v0/graph_builder.h"

#include "ab_media/v0/graph_builder_impl.h"

namespace tamric::ab_media::v0 {

template struct AbMediaGraphBuilder<AbMediaComputeV0>;
template struct AbMediaGraphBuilder<AbMediaComputeV1>;

std::vector<media_common::PermissionGrant> diagnostic_node_grants(const std::string& node_name) {
  return media_common::log_and_timer_report_grants({node_name});
}

}  // namespace tamric::ab_media::v0
