#include "media_insights/v0/compile.h"

#include <utility>

#include "compiler/attestation_element.h"
#include "media_common/participants.h"
#include "media_insights/v0/builder.h"
#include "media_insights/v0/graph.h"

namespace tamric::media_insights::v0 {

Result<proto::DataRoom> compile(const MediaInsightsComputeV0& compute, const std::vector<std::string>& features,
                                const compatibility::ConsumerRequirements& consumes) {
  DataRoomBuilder builder{
      .driver_attestation_id = compiler::attestation_element_id(compute.driver_enclave_specification.id),
      .python_attestation_id = compiler::attestation_element_id(compute.python_enclave_specification.id),
      .elements = {},
      .permissions = {},
      .python_node_names = {},
      .compute = compute,
      .consumes = consumes,
      .features = features,
      .driver_protocol = compute.driver_enclave_specification.worker_protocol,
      .python_protocol = compute.python_enclave_specification.worker_protocol,
  };
  TRY(build_nodes(builder));
  return media_common::close_media_data_room(compute, std::move(builder.elements), builder.permissions);
}

}  // namespace tamric::media_insights::v0
