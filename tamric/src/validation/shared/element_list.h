// The element list that validation sub-graphs are appended to, and the index
// of its ids that a caller may keep beside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "proto/data_room.h"

namespace tamric::validation::shared {

// The ids of an element list that only grows at its end, hashed as it grows
// (a lookup first takes in the elements appended since the last one), so
// that a compile looking up an id per table stays linear. The first few ids
// found are remembered: the shared nodes every table looks for are answered
// without hashing the list. Kept beside the list for as long as elements are
// appended to it.
class ElementIndex {
 public:
  bool contains(const std::vector<proto::ConfigurationElement>& elements, std::string_view id);

 private:
  struct Slot {
    std::uint32_t position = 0;  // of the element, + 1; 0 when free
    std::uint32_t hash = 0;      // of its id, so that growing reads no element
  };
  void insert(std::uint32_t position, std::uint32_t hash);
  void take_in(const std::vector<proto::ConfigurationElement>& elements);

  std::vector<Slot> slots_;
  std::size_t indexed_ = 0;
  std::vector<std::string> found_;
};

// What the sub-graph builders append to: a list and, when the caller keeps
// one across several tables, the index of its ids (without it a lookup reads
// the whole list). Made from a list where a caller passes one.
struct ElementList {
  ElementList(std::vector<proto::ConfigurationElement>& list) : elements(list) {}  // NOLINT: a list is an element list
  ElementList(std::vector<proto::ConfigurationElement>& list, ElementIndex& ids) : elements(list), index(&ids) {}

  // True when an element bears exactly this id, whatever it holds.
  bool contains(std::string_view id) const;

  std::vector<proto::ConfigurationElement>& elements;
  ElementIndex* index = nullptr;
};

// True when an element bears exactly this id, whatever it holds.
bool contains_element(const std::vector<proto::ConfigurationElement>& elements, std::string_view id);

}  // namespace tamric::validation::shared
