#pragma once
// Members the library adds to collections, sequences and option sets, as function
// templates over ranges. Plain functions of their arguments; any thread.

#include "Fundex/Global/Hashing.h"

#include "basis/dispatch/DispatchQueue.h"

#include <QFlags>
#include <QtGlobal>

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <ranges>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace zentact {

template <class R>
using RangeElement = std::remove_cvref_t<std::ranges::range_value_t<R>>;

// True when the collection holds exactly one distinct value; false when empty.
template <std::ranges::forward_range R>
bool isContentEqual(const R& collection) {
  auto it = std::ranges::begin(collection);
  const auto end = std::ranges::end(collection);
  if (it == end) return false;
  const auto& first = *it;
  return std::all_of(it, end, [&](const auto& element) { return element == first; });
}

// True when the collection has at least `count` elements.
template <std::ranges::sized_range R>
bool containsAtLeast(const R& collection, qsizetype count) {
  return static_cast<qsizetype>(std::ranges::size(collection)) >= count;
}

// The range from the start of the collection up to, not including, its end.
template <std::ranges::range R>
auto fullRange(R& collection) {
  return std::ranges::subrange(std::ranges::begin(collection), std::ranges::end(collection));
}

// Runs body(element) once for every element, concurrently on the shared pool and the
// calling thread, and returns when all runs have ended. The body must be safe to run
// on several threads at once.
template <std::ranges::forward_range R, class Body>
void forEachInParallel(R& collection, Body&& body) {
  std::vector<std::ranges::iterator_t<R>> positions;
  for (auto it = std::ranges::begin(collection); it != std::ranges::end(collection); ++it)
    positions.push_back(it);
  basis::DispatchQueue::concurrentPerform(positions.size(),
                                          [&](std::size_t i) { body(*positions[i]); });
}

// The element at `index`, or none when the index is not a valid position.
template <std::ranges::random_access_range R>
std::optional<RangeElement<R>> safeAt(const R& collection, qsizetype index) {
  if (index < 0 || index >= static_cast<qsizetype>(std::ranges::size(collection)))
    return std::nullopt;
  return *(std::ranges::begin(collection) + index);
}

// Calls body(chunk) with consecutive arrays of `size` elements, the last one shorter
// when needed. A size of 0 or less calls the body never. An exception of the body
// ends the loop and passes on.
template <std::ranges::input_range R, class Body>
void forEachSlice(const R& collection, qsizetype size, Body&& body) {
  if (size <= 0) return;
  std::vector<RangeElement<R>> chunk;
  chunk.reserve(static_cast<size_t>(size));
  for (const auto& element : collection) {
    chunk.push_back(element);
    if (static_cast<qsizetype>(chunk.size()) == size) {
      body(std::as_const(chunk));
      chunk.clear();
    }
  }
  if (!chunk.empty()) body(std::as_const(chunk));
}

// The elements cut into consecutive arrays of `size`; none for a size of 0 or less
// or an empty collection.
template <std::ranges::input_range R>
std::optional<std::vector<std::vector<RangeElement<R>>>> group(const R& collection,
                                                               qsizetype size) {
  if (size <= 0 || std::ranges::empty(collection)) return std::nullopt;
  std::vector<std::vector<RangeElement<R>>> groups;
  forEachSlice(collection, size, [&](const auto& chunk) { groups.push_back(chunk); });
  return groups;
}

// The positions whose element satisfies the predicate, in order; none (not an empty
// array) when no element does. An exception of the predicate passes on.
template <std::ranges::input_range R, class Predicate>
std::optional<std::vector<qsizetype>> indicesWhere(const R& collection, Predicate&& predicate) {
  std::vector<qsizetype> found;
  qsizetype index = 0;
  for (const auto& element : collection) {
    if (predicate(element)) found.push_back(index);
    ++index;
  }
  if (found.empty()) return std::nullopt;
  return found;
}

// Each distinct element with the number of its occurrences.
template <std::ranges::input_range R>
requires Hashable<RangeElement<R>>
    std::unordered_map<RangeElement<R>, qsizetype, Hash<RangeElement<R>>> histogram(
        const R& sequence) {
  std::unordered_map<RangeElement<R>, qsizetype, Hash<RangeElement<R>>> counts;
  for (const auto& element : sequence) ++counts[element];
  return counts;
}

// The single-bit members of an option set, lowest bit first.
//
// The sequence is single-pass: its iterators share the remaining bits, so once one
// traversal has produced every member a second traversal produces nothing, and two
// iterators in use at once divide the members between them. Call optionSetElements()
// again to start afresh.
template <class Member, std::unsigned_integral Raw>
class OptionSetElements {
  struct State {
    Raw remaining;
    Raw mask = 1;
  };

public:
  explicit OptionSetElements(Raw raw) : state_(std::make_shared<State>(State{raw})) {}

  class iterator {
  public:
    using value_type = Member;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    explicit iterator(std::shared_ptr<State> state) : state_(std::move(state)) { advance(); }
    Member operator*() const { return static_cast<Member>(current_); }
    iterator& operator++() {
      advance();
      return *this;
    }
    void operator++(int) { advance(); }
    bool operator==(std::default_sentinel_t) const { return done_; }

  private:
    void advance() {
      if (!state_ || state_->remaining == 0) {
        done_ = true;
        return;
      }
      for (;;) {
        const Raw mask = state_->mask;
        state_->mask = static_cast<Raw>(mask * 2u); // wraps past the top bit
        if (state_->remaining & mask) {
          state_->remaining = static_cast<Raw>(state_->remaining & ~mask);
          current_ = mask;
          return;
        }
      }
    }
    std::shared_ptr<State> state_;
    Raw current_ = 0;
    bool done_ = false;
  };

  iterator begin() const { return iterator(state_); }
  std::default_sentinel_t end() const { return {}; }

private:
  std::shared_ptr<State> state_;
};

template <class Enum>
auto optionSetElements(QFlags<Enum> flags) {
  using Raw = std::make_unsigned_t<typename QFlags<Enum>::Int>;
  return OptionSetElements<Enum, Raw>(static_cast<Raw>(flags.toInt()));
}

template <std::unsigned_integral Raw>
auto optionSetElements(Raw raw) {
  return OptionSetElements<Raw, Raw>(raw);
}

} // namespace zentact
