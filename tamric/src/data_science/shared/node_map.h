// A room's nodes by node id, as the room compilers build it and the commit
// compile context keeps it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tamric::data_science::shared {

// Node id -> node, with the lookups of a std::map, and copies that share
// everything: every context of a room holds its nodes, and a commit adds one
// node to a copy of its context's map, so a copy costs O(1) and an insertion
// O(log n), whatever the room's size.
//
// A hash array mapped trie: each level takes five bits of the id's hash and
// holds a slot for each of their 32 values that is in use, in the order of
// the values (a bit set per value in use; the popcount of the bits below a
// value gives its slot), each slot an entry or the next level (where two
// hashes share those bits). Most levels below the first two hold two or
// three slots, so a level holds only those. Ids of the same full hash end in
// an ordered map below the last level. Levels are shared between copies and
// never change while shared: an insertion copies the path from the root to
// its slot, except where the path is held by this map alone, which it then
// changes in place.
//
// The map has no iteration: no compiler output may depend on its order.
// Hash is replaceable for tests of colliding ids.
template <typename Node, typename Hash = std::hash<std::string_view>>
class NodeMap {
 public:
  using key_type = std::string;
  using mapped_type = Node;
  using value_type = std::pair<const std::string, Node>;
  using hasher = Hash;
  // Lookups give the entry or nullptr, which end() returns.
  using const_iterator = const value_type*;

  NodeMap() = default;
  NodeMap(std::initializer_list<value_type> entries) {
    for (const auto& entry : entries) insert_or_assign(entry.first, entry.second);
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const value_type* end() const { return nullptr; }

  const value_type* find(std::string_view id) const {
    const std::size_t hash = hash_of(id);
    const Level* level = root_.get();
    for (unsigned shift = 0; level != nullptr; shift += kBits) {
      if (shift >= kHashBits) {
        auto found = level->same_hash.find(id);
        return found == level->same_hash.end() ? nullptr : found->second.get();
      }
      const Slot* slot = level->find(slot_of(hash, shift));
      if (slot == nullptr) return nullptr;
      if (slot->entry != nullptr) return slot->hash == hash && slot->entry->first == id ? slot->entry.get() : nullptr;
      level = slot->next.get();
    }
    return nullptr;
  }

  bool contains(std::string_view id) const { return find(id) != nullptr; }

  const Node& at(std::string_view id) const {
    const value_type* entry = find(id);
    if (entry == nullptr) throw std::out_of_range("NodeMap::at");
    return entry->second;
  }

  // Adds the node unless the id is there; gives the entry and whether it was added.
  // The node is taken as given (copied or moved) straight into its entry.
  template <typename N = Node>
  std::pair<const value_type*, bool> emplace(std::string id, N&& node) {
    bool added = false;
    const value_type* entry = put(std::move(id), std::forward<N>(node), false, added);
    return {entry, added};
  }

  // Adds the node, replacing the node of the same id; gives the entry, which
  // stays where it is until it is replaced or the last map holding it goes.
  template <typename N = Node>
  const value_type* insert_or_assign(std::string id, N&& node) {
    bool added = false;
    return put(std::move(id), std::forward<N>(node), true, added);
  }

 private:
  static constexpr unsigned kBits = 5;
  static constexpr unsigned kHashBits = 64;
  static constexpr std::size_t kMask = (std::size_t{1} << kBits) - 1;
  static_assert(sizeof(std::size_t) * 8 == kHashBits);

  struct Level;
  using Entry = std::shared_ptr<const value_type>;
  struct Slot {
    std::size_t hash = 0;         // of entry's id
    Entry entry;                  // an entry, or
    std::shared_ptr<Level> next;  // the level below
  };
  struct Level {
    std::uint32_t used = 0;   // bit b: the slot of value b is in slots
    std::vector<Slot> slots;  // the slots in use, by value
    // Below the last level only: ids of one full hash, keyed by a view of
    // the entry's own id. Ordered, so that ids made to collide cost a
    // logarithm each, not a scan.
    std::map<std::string_view, Entry> same_hash;

    // The position in slots of value b's slot, whether in use or not: the
    // bits set below b, counted in the word (std::popcount is a library
    // call on x86-64 without the popcnt instruction).
    std::size_t position(unsigned b) const {
      std::uint32_t x = used & ((std::uint32_t{1} << b) - 1);
      x -= (x >> 1) & 0x55555555U;
      x = (x & 0x33333333U) + ((x >> 2) & 0x33333333U);
      x = (x + (x >> 4)) & 0x0F0F0F0FU;
      return (x * 0x01010101U) >> 24;
    }
    const Slot* find(unsigned b) const { return (used >> b & 1) != 0 ? &slots[position(b)] : nullptr; }
    // Value b's slot, added empty where it was not in use.
    Slot& slot(unsigned b) {
      const std::size_t at = position(b);
      if ((used >> b & 1) == 0) {
        used |= std::uint32_t{1} << b;
        return *slots.emplace(slots.begin() + static_cast<std::ptrdiff_t>(at));
      }
      return slots[at];
    }
  };
  static_assert(kBits == 5, "a level's bits of use are 32");
  using LevelPtr = std::shared_ptr<Level>;

  static std::size_t hash_of(std::string_view id) { return Hash{}(id); }
  static std::size_t slot_of(std::size_t hash, unsigned shift) { return (hash >> shift) & kMask; }

  // A level that this map may change: the given one when the map holds it
  // alone, else a copy (which shares what lies below it).
  static LevelPtr writable(const LevelPtr& level) {
    if (level == nullptr) return std::make_shared<Level>();
    if (level.use_count() == 1) return level;
    return std::make_shared<Level>(*level);
  }

  // Puts id's entry into the level at this depth: made by make() where id
  // is new (then `added` is set), or where it is there and replace is set;
  // `placed` is id's entry afterwards. Gives the level to hold in its place.
  // id is only read before make() is called (which may move it away).
  template <typename Make>
  static LevelPtr put_into(LevelPtr level, unsigned shift, std::size_t hash, std::string_view id, Make& make,
                           bool replace, const value_type*& placed, bool& added) {
    LevelPtr out = writable(level);
    level.reset();  // so that what lies below counts only the holders that remain
    if (shift >= kHashBits) {
      auto found = out->same_hash.find(id);
      if (found != out->same_hash.end()) {
        if (!replace) {
          placed = found->second.get();
          return out;
        }
        // A replaced entry's key views the id it frees: erase it first.
        out->same_hash.erase(found);
      } else {
        added = true;
      }
      Entry entry = make();
      placed = entry.get();
      const std::string_view key = entry->first;
      out->same_hash.emplace(key, std::move(entry));
      return out;
    }
    Slot& slot = out->slot(slot_of(hash, shift));
    if (slot.entry == nullptr && slot.next == nullptr) {
      added = true;
      slot.hash = hash;
      slot.entry = make();
      placed = slot.entry.get();
      return out;
    }
    if (slot.entry != nullptr) {
      if (slot.hash == hash && slot.entry->first == id) {
        if (replace) slot.entry = make();
        placed = slot.entry.get();
        return out;
      }
      // The slot's entry moves one level down, beside the new one.
      auto below = std::make_shared<Level>();
      if (shift + kBits >= kHashBits) {
        const std::string_view key = slot.entry->first;
        below->same_hash.emplace(key, std::move(slot.entry));
      } else {
        below->slots.reserve(2);  // the moved entry and, mostly, the new one
        Slot& moved = below->slot(slot_of(slot.hash, shift + kBits));
        moved.hash = slot.hash;
        moved.entry = std::move(slot.entry);
      }
      slot.entry = nullptr;
      slot.next = std::move(below);
    }
    slot.next = put_into(std::move(slot.next), shift + kBits, hash, id, make, replace, placed, added);
    return out;
  }

  // One walk from the root: the entry is made (and the node taken) only
  // where it goes in.
  template <typename N>
  const value_type* put(std::string id, N&& node, bool replace, bool& added) {
    const std::size_t hash = hash_of(id);
    const std::string_view view = id;
    auto make = [&] { return std::make_shared<const value_type>(std::move(id), std::forward<N>(node)); };
    const value_type* placed = nullptr;
    root_ = put_into(std::move(root_), 0, hash, view, make, replace, placed, added);
    if (added) ++size_;
    return placed;
  }

  LevelPtr root_;
  std::size_t size_ = 0;
};

}  // namespace tamric::data_science::shared
