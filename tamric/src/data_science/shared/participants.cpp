/*
 * Adds participants to a by-user index without clearing it first, so entries already there stay
 * unless a participant with the same user replaces them.
 */
#include "data_science/shared/participants.h"

namespace tamric::data_science::shared {

void index_participants_by_user(const std::vector<Participant>& participants, ParticipantsByUser& index) {
  for (const auto& participant : participants) index.insert_or_assign(participant.user, participant);
}

void index_participants_by_user(const ParticipantList& participants, ParticipantsByUser& index) {
  for (std::size_t i = 0; i < participants.size(); ++i) {
    // Hands over the list's own pointer, so the participant itself is not copied.
    index.insert_or_assign(participants[i].user, participants.shared(i));
  }
}

}  // namespace tamric::data_science::shared
