#include "lookalike_media/v3/compile.h"

namespace tamric::lookalike_media::v3 {

std::string unsupported_compute_version_message(std::size_t version) {
  return "Lookalike media compute version 'v" + std::to_string(version) + "' is not supported by this build";
}

Result<proto::DataRoom> compile(const LookalikeMediaDcrWrapper& room, const std::vector<std::string>& features,
                                const feature::Requirements& requirements) {
  (void)features;
  (void)requirements;
  if (room.compute.is_unknown()) return fail(std::string(kUnknownComputeVersion));
  return fail(unsupported_compute_version_message(room.compute.known->version_index()));
}

}  // namespace tamric::lookalike_media::v3
