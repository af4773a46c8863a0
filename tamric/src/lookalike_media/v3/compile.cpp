/*
 * Picks a compiler by the type of the compute payload held in the room and returns that compiler's
 * result unchanged, be it a data room or a failure.
 */
#include "lookalike_media/v3/compile.h"

#include <type_traits>
#include <variant>

#include "lookalike_media/v3/compute/v0/compile.h"
#include "lookalike_media/v3/compute/v1/compile.h"
#include "lookalike_media/v3/compute/v2/compile.h"
#include "lookalike_media/v3/compute/v3/compile.h"

namespace tamric::lookalike_media::v3 {

Result<proto::DataRoom> compile(const LookalikeMediaDcrWrapper& room, const std::vector<std::string>& features,
                                const feature::Requirements& requirements) {
  // Tested before the visit, which reads compute.known and has no branch for a version it does not
  // know.
  if (room.compute.is_unknown()) return fail(std::string(kUnknownComputeVersion));
  return std::visit(
      [&](const auto& payload) -> Result<proto::DataRoom> {
        using Payload = std::decay_t<decltype(payload)>;
        if constexpr (std::is_same_v<Payload, LookalikeMediaDcrComputeV0>) {
          return compute::v0::compile(payload, features, requirements);
        } else if constexpr (std::is_same_v<Payload, LookalikeMediaDcrComputeV1>) {
          return compute::v1::compile(payload, features, requirements);
        } else if constexpr (std::is_same_v<Payload, LookalikeMediaDcrComputeV2>) {
          return compute::v2::compile(payload, features, requirements);
        } else {
          // The last branch takes whatever type is left, so a fifth payload type in the variant
          // stops the build here instead of being compiled as v3.
          static_assert(std::is_same_v<Payload, LookalikeMediaDcrComputeV3>);
          return compute::v3::compile(payload, features, requirements);
        }
      },
      room.compute.known->value);
}

}  // namespace tamric::lookalike_media::v3
