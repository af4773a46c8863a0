// A list whose copies share their elements: what the commit compile context
// keeps for every state of a room (participants, history entries), so that
// copying a context costs one pointer per element, not a copy of each.
#pragma once

#include <compare>
#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace tamric::data_science::shared {

// Read like a std::vector<T>. An element never changes while two lists hold
// it: replace() puts a new one in place, and the non-const operator[] copies
// the element first unless this list holds it alone.
template <typename T>
class SharedList {
  using Holder = std::vector<std::shared_ptr<T>>;

 public:
  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;

    const_iterator() = default;
    explicit const_iterator(typename Holder::const_iterator at) : at_(at) {}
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
    typename Holder::const_iterator at_;
  };
  using iterator = const_iterator;
  using value_type = T;
  using size_type = std::size_t;

  SharedList() = default;
  SharedList(std::vector<T> elements) {  // NOLINT: stands for the vector it replaces
    items_.reserve(elements.size());
    for (auto& element : elements) push_back(std::move(element));
  }

  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  const T& operator[](std::size_t i) const { return *items_[i]; }
  const T& at(std::size_t i) const { return *items_.at(i); }
  const T& back() const { return *items_.back(); }
  const_iterator begin() const { return const_iterator(items_.begin()); }
  const_iterator end() const { return const_iterator(items_.end()); }
  // The element as shared, for another collection to hold too.
  std::shared_ptr<const T> shared(std::size_t i) const { return items_[i]; }

  T& operator[](std::size_t i) {
    auto& item = items_[i];
    if (item.use_count() != 1) item = std::make_shared<T>(std::as_const(*item));
    return *item;
  }
  void push_back(T element) { items_.push_back(std::make_shared<T>(std::move(element))); }
  void replace(std::size_t i, T element) { items_[i] = std::make_shared<T>(std::move(element)); }

 private:
  Holder items_;
};

}  // namespace tamric::data_science::shared
