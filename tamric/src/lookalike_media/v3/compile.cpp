#include "lookalike_media/v3/compile.h"

#include "lookalike_media/v3/compute/v0/compile.h"

namespace tamric::lookalike_media::v3 {

std::string unsupported_compute_version_message(std::size_t version) {
  return "Lookalike media compute version 'v" + std::to_string(version) + "' is not supported by this build";
}

Result<proto::DataRoom> compile(const LookalikeMediaDcrWrapper& room, const std::vector<std::string>& features,
                                const feature::Requirements& requirements) {
  if (room.compute.is_unknown()) return fail(std::string(kUnknownComputeVersion));
  const auto& compute = room.compute.known->value;
  if (const auto* payload = std::get_if<LookalikeMediaDcrComputeV0>(&compute)) {
    return compute::v0::compile(*payload, features, requirements);
  }
  return fail(unsupported_compute_version_message(room.compute.known->version_index()));
}

}  // namespace tamric::lookalike_media::v3
