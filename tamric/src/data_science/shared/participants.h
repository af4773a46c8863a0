// The participants of a room state indexed by user, as the commit compilers
// look them up under a history pin.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "data_science/participant.h"

namespace tamric::data_science::shared {

// User e-mail -> the whole participant (ordered, like every map the compilers
// keep).
using ParticipantsByUser = std::map<std::string, Participant>;

// Inserts a copy of every participant under its user, in list order: of two
// participants with the same user the later one wins.
void index_participants_by_user(const std::vector<Participant>& participants, ParticipantsByUser& index);

}  // namespace tamric::data_science::shared
