/*
 * Finds what a room needs from a data lab, whichever format it has.
 */
#include "lookalike_media/compiler/requirements.h"

#include <type_traits>
#include <variant>

#include "feature/matching_id.h"

namespace tamric::lookalike_media::compiler {

Result<feature::Requirements> lookalike_media_dcr_requirements(const LookalikeMediaDcr& room) {
  // The lambda names its return type because std::visit needs the same one for every alternative.
  return std::visit(
      [](const auto& payload) -> Result<feature::Requirements> {
        // Must be if constexpr, since the wrapper has no matching id members.
        if constexpr (std::is_same_v<std::decay_t<decltype(payload)>, LookalikeMediaDcrWrapper>) {
          return payload.consumes;
        } else {
          return feature::legacy_lookalike_requirements(payload.matching_id_format, payload.hash_matching_id_with);
        }
      },
      room.value);
}

}  // namespace tamric::lookalike_media::compiler
