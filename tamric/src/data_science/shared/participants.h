// The participants of a room state, as the commit compile context keeps them:
// in list order and indexed by user. Every state of a room's history holds
// its participants, and a commit changes one or two of them, so both
// collections share each participant between copies (a participant never
// changes once shared) and a copy costs one pointer per participant, not a
// copy of every permission.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data_science/participant.h"
#include "data_science/shared/shared_list.h"

namespace tamric::data_science::shared {

using SharedParticipant = std::shared_ptr<const Participant>;

// The participants in list order; read like a std::vector<Participant>.
using ParticipantList = SharedList<Participant>;

// User e-mail -> the whole participant (ordered, like every map the compilers
// keep); read like a std::map<std::string, Participant>.
class ParticipantsByUser {
 public:
  ParticipantsByUser() = default;
  ParticipantsByUser(std::initializer_list<std::pair<const std::string, Participant>> entries) {
    for (const auto& [user, participant] : entries) insert_or_assign(user, participant);
  }

  std::size_t size() const { return by_user_.size(); }
  bool empty() const { return by_user_.empty(); }
  // The participant of the user, or nullptr.
  const Participant* find(std::string_view user) const {
    auto found = by_user_.find(user);
    return found == by_user_.end() ? nullptr : found->second.get();
  }
  const Participant& at(std::string_view user) const {
    const Participant* found = find(user);
    if (found == nullptr) throw std::out_of_range("ParticipantsByUser::at");
    return *found;
  }

  void insert_or_assign(std::string user, SharedParticipant participant) {
    by_user_.insert_or_assign(std::move(user), std::move(participant));
  }
  void insert_or_assign(std::string user, Participant participant) {
    insert_or_assign(std::move(user), std::make_shared<const Participant>(std::move(participant)));
  }

 private:
  std::map<std::string, SharedParticipant, std::less<>> by_user_;
};

// Inserts every participant under its user, in list order: of two
// participants with the same user the later one wins.
void index_participants_by_user(const std::vector<Participant>& participants, ParticipantsByUser& index);
// The same over a list, sharing its participants.
void index_participants_by_user(const ParticipantList& participants, ParticipantsByUser& index);

}  // namespace tamric::data_science::shared
