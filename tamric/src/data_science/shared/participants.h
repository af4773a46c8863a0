// The participants of a room state, as the commit compile context keeps them:
// in list order and indexed by user. Every state of a room's history holds
// its participants, and a commit changes one or two of them, so both
// collections share each participant between copies (a participant never
// changes once shared) and a copy costs one pointer per participant, not a
// copy of every permission.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data_science/participant.h"

namespace tamric::data_science::shared {

using SharedParticipant = std::shared_ptr<const Participant>;

// The participants in list order; read like a std::vector<Participant>.
class ParticipantList {
 public:
  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = Participant;
    using difference_type = std::ptrdiff_t;
    using pointer = const Participant*;
    using reference = const Participant&;

    const_iterator() = default;
    explicit const_iterator(std::vector<SharedParticipant>::const_iterator at) : at_(at) {}
    reference operator*() const { return **at_; }
    pointer operator->() const { return at_->get(); }
    reference operator[](difference_type n) const { return *at_[n]; }
    const_iterator& operator++() { ++at_; return *this; }
    const_iterator operator++(int) { return const_iterator(at_++); }
    const_iterator& operator--() { --at_; return *this; }
    const_iterator operator--(int) { return const_iterator(at_--); }
    const_iterator& operator+=(difference_type n) { at_ += n; return *this; }
    const_iterator& operator-=(difference_type n) { at_ -= n; return *this; }
    friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
    friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
    friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a.at_ - b.at_; }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.at_ == b.at_; }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.at_ <=> b.at_; }

   private:
    std::vector<SharedParticipant>::const_iterator at_;
  };
  using value_type = Participant;
  using size_type = std::size_t;

  ParticipantList() = default;
  ParticipantList(std::vector<Participant> participants) {  // NOLINT: reads as the vector it replaces
    shared_.reserve(participants.size());
    for (auto& participant : participants) push_back(std::move(participant));
  }

  std::size_t size() const { return shared_.size(); }
  bool empty() const { return shared_.empty(); }
  const Participant& operator[](std::size_t i) const { return *shared_[i]; }
  const Participant& at(std::size_t i) const { return *shared_.at(i); }
  const Participant& back() const { return *shared_.back(); }
  const_iterator begin() const { return const_iterator(shared_.begin()); }
  const_iterator end() const { return const_iterator(shared_.end()); }
  const SharedParticipant& shared(std::size_t i) const { return shared_[i]; }

  void push_back(Participant participant) {
    shared_.push_back(std::make_shared<const Participant>(std::move(participant)));
  }
  // Puts a changed participant in place of the one at i (which other copies
  // keep).
  void replace(std::size_t i, Participant participant) {
    shared_[i] = std::make_shared<const Participant>(std::move(participant));
  }

 private:
  std::vector<SharedParticipant> shared_;
};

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
