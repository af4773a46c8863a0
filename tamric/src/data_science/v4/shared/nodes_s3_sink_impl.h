// The bodies of the s3 sink kind of v4/shared/nodes.h, included by the units that
// instantiate them for one node generation each (nodes_s3_sink.cpp for NodeV2 and
// NodeV6, the version 9 node compiler for NodeV9).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "data_science/v4/shared/lookups.h"
#include "data_science/v4/shared/node.h"
#include "data_science/v4/shared/node_patterns.h"
#include "data_science/v4/shared/nodes.h"
#include "proto/codec.h"
#include "proto/sink_configuration.h"

namespace tamric::data_science::v4::shared {

namespace s3_sink_detail {

// Only the output itself: the sink uploads what that compute node holds and
// never waits on a table's validation check.
template <typename Node>
Result<std::string> sink_input(const std::string& id, const NodeMapOf<Node>& nodes) {
  auto output = find_node_output(id, nodes);
  if (!output) return fail(format_no_node_found(id));
  return std::move(output->output);
}

}  // namespace s3_sink_detail

using namespace s3_sink_detail;  // NOLINT: the helpers of the bodies below

template <typename Node>
Status compile_s3_sink(const Node& node, const S3SinkComputationNode& sink, Elements& elements,
                       const WorkerProtocols& worker_protocols, const NodeMapOf<Node>& nodes) {
  std::string credentials = TRY(sink_input(sink.credentials_dependency_id, nodes));
  std::string upload = TRY(sink_input(sink.upload_dependency_id, nodes));
  if (sink.s3_provider == S3Provider::Aws && sink.region.empty()) {
    return fail("AWS S3Sink Computation requires region to be set");
  }

  proto::S3SinkWorkerConfiguration configuration;
  configuration.endpoint = sink.endpoint;
  configuration.region = sink.region;
  // The whole output, zipped.
  configuration.uploads.push_back(proto::S3Upload{upload, proto::S3ZipPackaging{proto::S3ZipAllFiles{}}});
  configuration.provider =
      sink.s3_provider == S3Provider::Aws ? proto::ObjectStorageProvider::Aws : proto::ObjectStorageProvider::Gcs;
  configuration.credentials = proto::S3UserCredentials{credentials};

  const std::uint32_t protocol = TRY(lookup_worker_protocol(sink.specification_id, worker_protocols));
  proto::ComputeNodeBranch branch{proto::encode_length_delimited(configuration),
                                  {std::move(credentials), std::move(upload)},
                                  proto::ComputeNodeFormat::Raw,
                                  proto::ComputeNodeProtocol{protocol},
                                  sink.specification_id};
  elements.push_back(
      proto::ConfigurationElement{node.id, proto::ComputeNode{node.name, std::move(branch), std::nullopt}});
  return ok();
}



}  // namespace tamric::data_science::v4::shared
