/*
 * Turns a compute v0 payload into a data room by copying the payload and the feature switches into
 * the members that v0's graph reads, then running that graph under format v2's traits. compile
 * passes both to compile_payload, which builds the nodes first and closes the room with its
 * participants afterwards.
 */
#include "lookalike_media/v3/compute/v0/compile.h"

#include "feature/flags.h"
#include "lookalike_media/v0/graph.h"
#include "lookalike_media/v2/compile.h"
#include "media_common/nodes.h"

namespace tamric::lookalike_media::v3::compute::v0 {

// Compute v1's compile_room calls this too, so a change here reaches beyond compute v0.
lookalike_media::v0::GraphMembers graph_members(const ComputeMembers& compute,
                                                const std::vector<std::string>& features) {
  lookalike_media::v0::GraphMembers members{
      .driver_enclave_specification = compute.driver_enclave_specification,
      .python_enclave_specification = compute.python_enclave_specification,
      .matching_id_format = compute.matching_id_format,
      .hash_matching_id_with = compute.hash_matching_id_with,
      .enable_audit_log_retrieval = feature::has_enable_audit_log_retrieval(features),
      .enable_dev_computations = feature::has_enable_dev_computations(features),
      .leaf_rate_limit = std::nullopt,
      .authentication_root_certificate_pem = compute.authentication_root_certificate_pem,
  };
  // The window goes in as stored: a window of 0 seconds is not refused.
  if (feature::has_enable_rate_limiting_on_publish_dataset(features)) {
    // Without the feature the limit stays none, and the payload's window and count have no effect
    // on the leaves even when they are set.
    members.leaf_rate_limit = media_common::window_rate_limit(compute.rate_limit_publish_data_window_seconds,
                                                              compute.rate_limit_publish_data_num_per_window);
  }
  return members;
}

Status build_nodes(NodeBuildContext& context) {
  return lookalike_media::v0::build_nodes(context, lookalike_media::v2::traits());
}

Result<proto::DataRoom> compile(const LookalikeMediaDcrComputeV0& compute, const std::vector<std::string>& features,
                                const feature::Requirements& requirements) {
  (void)requirements;
  return compile_payload(compute, graph_members(compute, features), build_nodes);
}

}  // namespace tamric::lookalike_media::v3::compute::v0
