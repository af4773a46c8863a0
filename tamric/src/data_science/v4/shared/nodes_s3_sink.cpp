/*
 * Instantiates the S3 sink compiler for NodeV2 and NodeV6, and defines the refusal of post nodes,
 * which ignores its payload and returns a fixed error.
 */
#include "data_science/v4/shared/nodes_s3_sink_impl.h"

namespace tamric::data_science::v4::shared {

Status compile_post(const PostComputationNode& /*post*/) {
  return fail("Post computation nodes no longer supported");
}

template Status compile_s3_sink(const NodeV2&, const S3SinkComputationNode&, Elements&, const WorkerProtocols&, const NodeMapOf<NodeV2>&);
template Status compile_s3_sink(const NodeV6&, const S3SinkComputationNode&, Elements&, const WorkerProtocols&, const NodeMapOf<NodeV6>&);

}  // namespace tamric::data_science::v4::shared
