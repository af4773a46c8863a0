/*
 * Compiles a room in two steps: build_nodes fills a local builder with elements and role
 * permissions, then close_media_data_room turns both into the finished data room.
 */
#include "lookalike_media/v0/compile.h"

#include <utility>

#include "compiler/attestation_element.h"
#include "lookalike_media/v0/builder.h"
#include "media_common/participants.h"

namespace tamric::lookalike_media::v0 {

Result<proto::DataRoom> compile_room(const DataRoomMembers& room, const GraphTraits& traits) {
  DataRoomBuilder builder{
      .driver_attestation_id = tamric::compiler::attestation_element_id(room.driver_enclave_specification.id),
      .python_attestation_id = tamric::compiler::attestation_element_id(room.python_enclave_specification.id),
      .elements = {},
      .permissions = {},
      .members = graph_members(room),
      .driver_protocol = room.driver_enclave_specification.worker_protocol,
      .python_protocol = room.python_enclave_specification.worker_protocol,
  };
  // An error leaves the builder half filled; it is local to this call, so no partial room gets
  // out.
  TRY(build_nodes(builder, traits));
  // The elements are moved out, so the builder must not be used afterwards.
  return media_common::close_media_data_room(room, std::move(builder.elements), builder.permissions);
}

Result<proto::DataRoom> compile(const LookalikeMediaDataRoomV0& room) { return compile_room(room, traits()); }

}  // namespace tamric::lookalike_media::v0
