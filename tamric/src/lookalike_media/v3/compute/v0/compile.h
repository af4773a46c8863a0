// Compiling a lookalike room of format v3 with compute version v0: the graph
// of format v2 over the payload's members and the room's features (which
// limit the leaves and grant the audit log and development computations),
// then the participants.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "compiler/attestation_element.h"
#include "error.h"
#include "feature/requirements.h"
#include "lookalike_media/v0/builder.h"
#include "lookalike_media/v3/compute/v0/records.h"
#include "media_common/participants.h"
#include "proto/data_room.h"

namespace tamric::lookalike_media::v3::compute::v0 {

// The state the graph is built into; the graph reads its members value.
using NodeBuildContext = lookalike_media::v0::DataRoomBuilder;
using lookalike_media::v0::build_python_node;
using lookalike_media::v0::build_static_content_node;

// The payload's members; "ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET" puts the
// payload's window on the six leaves, "ENABLE_AUDIT_LOG_RETRIEVAL" and
// "ENABLE_DEV_COMPUTATIONS" switch their grants on (whole entries only).
lookalike_media::v0::GraphMembers graph_members(const ComputeMembers& compute,
                                                const std::vector<std::string>& features);

// Format v2's graph: 45 elements and the validation sub-graph of
// "audiences", 27 grants and the two optional ones.
Status build_nodes(NodeBuildContext& context);

// The compile of every compute version: the two attestation element ids,
// the context over `members`, the version's graph, then the participant
// checks and elements and the room (description = name).
template <typename Payload, typename BuildNodes>
Result<proto::DataRoom> compile_payload(const Payload& payload, lookalike_media::v0::GraphMembers members,
                                        BuildNodes&& build_graph) {
  NodeBuildContext context{
      .driver_attestation_id = tamric::compiler::attestation_element_id(payload.driver_enclave_specification.id),
      .python_attestation_id = tamric::compiler::attestation_element_id(payload.python_enclave_specification.id),
      .elements = {},
      .permissions = {},
      .members = std::move(members),
      .driver_protocol = payload.driver_enclave_specification.worker_protocol,
      .python_protocol = payload.python_enclave_specification.worker_protocol,
  };
  TRY(build_graph(context));
  return media_common::close_media_data_room(payload, std::move(context.elements), context.permissions);
}

// The requirements are accepted and not read.
Result<proto::DataRoom> compile(const LookalikeMediaDcrComputeV0& compute, const std::vector<std::string>& features,
                                const feature::Requirements& requirements);

}  // namespace tamric::lookalike_media::v3::compute::v0
