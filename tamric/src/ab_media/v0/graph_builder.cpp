/*
 * Instantiates the graph builder for the v0 and v1 payloads and builds the nodes that copy single
 * output files for debugging, together with the grants on their reports.
 */
#include "ab_media/v0/graph_builder.h"

#include "ab_media/v0/graph_builder_impl.h"
#include "media_common/nodes.h"

namespace tamric::ab_media::v0 {

// These match the header's extern template declarations; without them, units that include only
// that header would not link.
template struct AbMediaGraphBuilder<AbMediaComputeV0>;
template struct AbMediaGraphBuilder<AbMediaComputeV1>;

proto::ConfigurationElement diagnostic_node(std::string_view python_attestation_id,
                                            std::uint32_t python_worker_protocol, const std::string& node,
                                            std::string_view suffix, std::string_view file) {
  // "|| :" turns a failed cp into exit status 0, so a missing file does not fail the command.
  std::string copy = "cp /input/upstream/" + std::string(file) + " /output/ 2> /dev/null || :";
  return media_common::container_node(node + std::string(suffix),
                                      media_common::copy_task({"sh", "-c", std::move(copy)}, node), {node},
                                      {python_attestation_id, python_worker_protocol});
}

std::vector<media_common::PermissionGrant> diagnostic_node_grants(const std::string& node_name) {
  return media_common::log_and_timer_report_grants({node_name});
}

}  // namespace tamric::ab_media::v0
