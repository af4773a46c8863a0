/*
 * Compiles a participant by handing everything to the version 4 code, with a fixed rule that
 * switches on two additional kinds of grants.
 */
#include "data_science/v9/shared/participant.h"

#include <utility>

namespace tamric::data_science::v9::shared {

Status compile_participant(const Participant& participant, std::vector<proto::Permission> base_permissions,
                           Elements& elements, const NodeTableV9& nodes) {
  // Both flags are compile-time constants, so callers cannot vary the grants per participant.
  constexpr v4::shared::ParticipantGrantRule kRule{.validation_grants_with_owner = true,
                                                   .environment_report_grants = true};
  return v4::shared::compile_participant_with(participant, std::move(base_permissions), elements, nodes, kRule);
}

}  // namespace tamric::data_science::v9::shared
