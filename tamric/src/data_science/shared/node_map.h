// A room's nodes by node id, as the room compilers build it and the commit
// compile context keeps it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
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
// A hash array mapped trie: each level takes five bits of the id's hash;
// a leaf holds the entries of one full hash (more than one only when two ids
// collide). Nodes are shared between copies and never change while shared:
// an insertion copies the path from the root to its leaf, except where the
// path is held by this map alone, which it then changes in place.
//
// The map has no iteration: no compiler output may depend on its order.
template <typename Node>
class NodeMap {
 public:
  using key_type = std::string;
  using mapped_type = Node;
  using value_type = std::pair<const std::string, Node>;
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
    const Trie* trie = root_.get();
    for (unsigned shift = 0; trie != nullptr; shift += kBits) {
      if (trie->leaf) {
        if (trie->hash != hash) return nullptr;
        for (const auto& entry : trie->entries) {
          if (entry->first == id) return entry.get();
        }
        return nullptr;
      }
      const std::uint32_t bit = std::uint32_t{1} << slot_of(hash, shift);
      if ((trie->bitmap & bit) == 0) return nullptr;
      trie = trie->children[position(trie->bitmap, bit)].get();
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
  std::pair<const value_type*, bool> emplace(std::string id, Node node) {
    if (const value_type* existing = find(id)) return {existing, false};
    return {put(std::move(id), std::move(node)), true};
  }

  // Adds the node, replacing the node of the same id.
  void insert_or_assign(std::string id, Node node) { put(std::move(id), std::move(node)); }

 private:
  static constexpr unsigned kBits = 5;
  static constexpr std::size_t kMask = (std::size_t{1} << kBits) - 1;

  struct Trie {
    bool leaf = false;
    std::uint32_t bitmap = 0;                     // branch: which of the 32 slots are used
    std::vector<std::shared_ptr<Trie>> children;  // branch: the used slots, in slot order
    std::size_t hash = 0;                         // leaf: the full hash of its ids
    std::vector<std::shared_ptr<const value_type>> entries;  // leaf
  };
  using TriePtr = std::shared_ptr<Trie>;

  static std::size_t hash_of(std::string_view id) { return std::hash<std::string_view>{}(id); }
  static unsigned slot_of(std::size_t hash, unsigned shift) { return static_cast<unsigned>((hash >> shift) & kMask); }
  static std::size_t position(std::uint32_t bitmap, std::uint32_t bit) {
    return static_cast<std::size_t>(std::popcount(bitmap & (bit - 1)));
  }

  static TriePtr make_leaf(std::size_t hash, std::shared_ptr<const value_type> entry) {
    auto leaf = std::make_shared<Trie>();
    leaf->leaf = true;
    leaf->hash = hash;
    leaf->entries.push_back(std::move(entry));
    return leaf;
  }

  // A trie that this map may change: the given one when the map holds it
  // alone, else a copy of it (which shares its children).
  static TriePtr writable(TriePtr& trie) {
    if (trie.use_count() == 1) return trie;
    return std::make_shared<Trie>(*trie);
  }

  // Puts the entry into the trie at this depth and gives the trie to hold
  // in its place; `added` tells whether the id was new.
  static TriePtr put_into(TriePtr trie, unsigned shift, std::size_t hash,
                          std::shared_ptr<const value_type>& entry, bool& added) {
    if (trie == nullptr) {
      added = true;
      return make_leaf(hash, std::move(entry));
    }
    if (trie->leaf) {
      if (trie->hash == hash) {
        TriePtr out = writable(trie);
        for (auto& existing : out->entries) {
          if (existing->first == entry->first) {
            existing = std::move(entry);
            return out;
          }
        }
        added = true;
        out->entries.push_back(std::move(entry));
        return out;
      }
      // Two hashes meet here: a branch takes the leaf one level down. They
      // differ in some group of five bits, so this ends before the bits do.
      auto branch = std::make_shared<Trie>();
      branch->bitmap = std::uint32_t{1} << slot_of(trie->hash, shift);
      branch->children.push_back(std::move(trie));
      return put_into(std::move(branch), shift, hash, entry, added);
    }
    TriePtr out = writable(trie);
    const std::uint32_t bit = std::uint32_t{1} << slot_of(hash, shift);
    const std::size_t at = position(out->bitmap, bit);
    if ((out->bitmap & bit) == 0) {
      added = true;
      out->bitmap |= bit;
      out->children.insert(out->children.begin() + static_cast<std::ptrdiff_t>(at), make_leaf(hash, std::move(entry)));
      return out;
    }
    // Moved out, so that a child held only by this path counts one owner.
    TriePtr child = std::move(out->children[at]);
    out->children[at] = put_into(std::move(child), shift + kBits, hash, entry, added);
    return out;
  }

  const value_type* put(std::string id, Node node) {
    const std::size_t hash = hash_of(id);
    auto entry = std::make_shared<const value_type>(std::move(id), std::move(node));
    const value_type* placed = entry.get();
    bool added = false;
    root_ = put_into(std::move(root_), 0, hash, entry, added);
    if (added) ++size_;
    return placed;
  }

  TriePtr root_;
  std::size_t size_ = 0;
};

}  // namespace tamric::data_science::shared
