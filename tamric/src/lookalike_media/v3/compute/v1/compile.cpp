/*
 * Builds a compute v1 room by running this version's graph inside v0's compile_payload, over
 * members made by v0's graph_members.
 */
#include "lookalike_media/v3/compute/v1/compile.h"

#include "lookalike_media/v3/compute/v0/compile.h"

namespace tamric::lookalike_media::v3::compute::v1 {

Result<proto::DataRoom> compile_room(const ComputeMembers& compute, const std::vector<std::string>& features,
                                     const VersionTraits& traits) {
  return v0::compile_payload(compute, v0::graph_members(compute, features),
                             [&](lookalike_media::v0::DataRoomBuilder& room) {
                               // The builder exists only once compile_payload has made it, so the
                               // context is put together inside the callback. compile_payload
                               // calls it before returning, while the captured references are
                               // still valid.
                               NodeBuildContext context{room, compute, features, traits};
                               return build_nodes(context);
                             });
}

Result<proto::DataRoom> compile(const LookalikeMediaDcrComputeV1& compute, const std::vector<std::string>& features,
                                const feature::Requirements& requirements) {
  (void)requirements;
  return compile_room(compute, features, traits());
}

}  // namespace tamric::lookalike_media::v3::compute::v1
