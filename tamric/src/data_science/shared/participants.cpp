#include "data_science/shared/participants.h"

namespace tamric::data_science::shared {

void index_participants_by_user(const std::vector<Participant>& participants, ParticipantsByUser& index) {
  for (const auto& participant : participants) index.insert_or_assign(participant.user, participant);
}

}  // namespace tamric::data_science::shared
