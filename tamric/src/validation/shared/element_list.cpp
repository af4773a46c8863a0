/*
 * Answers whether an element with a given id is in a list, either by reading the list or through a
 * hash table kept beside it. ElementList::contains picks the way: with an index it asks
 * ElementIndex, else it scans. The index catches up lazily, so a lookup first compares indexed_
 * with the list's size and take_in hashes what was appended since.
 */
#include "validation/shared/element_list.h"

#include <functional>

namespace tamric::validation::shared {

namespace {

// Ids remembered as found: the shared nodes of the sub-graphs.
constexpr std::size_t kRemembered = 8;

std::uint32_t id_hash(std::string_view id) {
  return static_cast<std::uint32_t>(std::hash<std::string_view>{}(id));
}

}  // namespace

void ElementIndex::insert(std::uint32_t position, std::uint32_t hash) {
  const std::size_t mask = slots_.size() - 1;
  // Linear probing: the mask works because take_in keeps the slot count a power of two, and the
  // loop ends because at least half of the slots stay free.
  std::size_t slot = hash & mask;
  while (slots_[slot].position != 0) slot = (slot + 1) & mask;
  slots_[slot] = {position, hash};
}

void ElementIndex::take_in(const std::vector<proto::ConfigurationElement>& elements) {
  // A list that shrank was not only appended to: index it afresh.
  if (elements.size() < indexed_) {
    slots_.clear();
    found_.clear();
    indexed_ = 0;
  }
  // At most half of the slots in use.
  if (slots_.size() < 2 * elements.size()) {
    // Nine elements need 18 slots, so the size goes from 16 to 32.
    std::size_t size = 16;
    while (size < 2 * elements.size()) size *= 2;
    std::vector<Slot> old(size);
    old.swap(slots_);
    for (const Slot& slot : old) {
      if (slot.position != 0) insert(slot.position, slot.hash);
    }
  }
  for (; indexed_ < elements.size(); ++indexed_) {
    insert(static_cast<std::uint32_t>(indexed_ + 1), id_hash(elements[indexed_].id));
  }
}

bool ElementIndex::contains(const std::vector<proto::ConfigurationElement>& elements, std::string_view id) {
  // Found once, an id stays in a list that only grows.
  if (elements.size() >= indexed_) {
    for (const std::string& found : found_) {
      if (found == id) return true;
    }
  }
  if (indexed_ != elements.size()) take_in(elements);
  if (slots_.empty()) return false;
  const std::uint32_t hash = id_hash(id);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = hash & mask; slots_[slot].position != 0; slot = (slot + 1) & mask) {
    // The 32-bit hash can be equal for different ids, so the id itself decides.
    if (slots_[slot].hash == hash && elements[slots_[slot].position - 1].id == id) {
      if (found_.size() < kRemembered) found_.emplace_back(id);
      return true;
    }
  }
  return false;
}

bool ElementList::contains(std::string_view id) const {
  return index != nullptr ? index->contains(elements, id) : contains_element(elements, id);
}

bool contains_element(const std::vector<proto::ConfigurationElement>& elements, std::string_view id) {
  for (const proto::ConfigurationElement& element : elements) {
    if (element.id == id) return true;
  }
  return false;
}

}  // namespace tamric::validation::shared
