#pragma once
// Members the library adds to arrays, as function templates over any random-access
// container with insert/erase (std::vector, QList). Plain functions of their
// arguments; any thread, one thread per container.

#include "Fundex/Global/Hashing.h"

#include <QStringList>
#include <QtGlobal>

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>
#include <ranges>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace zentact {

template <class C>
using ElementOf = std::ranges::range_value_t<C>;

// Inserts the element at position 0.
template <class C, class T>
void prepend(C& array, T&& element) {
  array.insert(array.begin(), std::forward<T>(element));
}

// Swaps the two elements when both positions lie inside the array and differ;
// does nothing otherwise (negative positions included).
template <class C>
void safeSwap(C& array, qsizetype from, qsizetype to) {
  const auto count = static_cast<qsizetype>(std::size(array));
  if (from == to || from < 0 || to < 0 || from >= count || to >= count) return;
  using std::swap;
  swap(array[from], array[to]);
}

// The elements ordered by where their key (key(element)) stands in `like`: keys found
// in `like` first, in its order (a key repeated there counts at its last position),
// then every other element. Elements of equal rank keep their input order.
template <class C, class Like, class KeyFn>
C sortedLike(const C& array, const Like& like, KeyFn key) {
  using Key = std::remove_cvref_t<std::ranges::range_value_t<Like>>;
  std::unordered_map<Key, qsizetype, Hash<Key>> position;
  qsizetype index = 0;
  for (const auto& element : like) position[element] = index++;
  auto rank = [&](const auto& element) -> qsizetype {
    const auto found = position.find(key(element));
    return found == position.end() ? std::numeric_limits<qsizetype>::max() : found->second;
  };
  C sorted = array;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [&](const auto& a, const auto& b) { return rank(a) < rank(b); });
  return sorted;
}

// Removes every element equal to `element`; returns the array.
template <class C>
C& removeAll(C& array, const ElementOf<C>& element) {
  array.erase(std::remove(array.begin(), array.end(), element), array.end());
  return array;
}

// Removes every element that `others` contains; an empty `others` changes nothing.
template <class C, std::ranges::input_range R>
requires std::same_as<std::ranges::range_value_t<R>, ElementOf<C>> C& removeAll(C& array,
                                                                                const R& others) {
  if (std::ranges::empty(others)) return array;
  array.erase(std::remove_if(array.begin(), array.end(),
                             [&](const auto& element) {
                               return std::ranges::find(others, element) !=
                                      std::ranges::end(others);
                             }),
              array.end());
  return array;
}

// Keeps the first occurrence of each value, in order; returns the array.
template <class C>
C& removeDuplicates(C& array) {
  C kept;
  for (auto& element : array)
    if (std::find(kept.begin(), kept.end(), element) == kept.end())
      kept.push_back(std::move(element));
  array = std::move(kept);
  return array;
}

// removeDuplicates() on a copy.
template <class C>
C withoutDuplicates(const C& array) {
  C copy = array;
  return removeDuplicates(copy);
}

// Keeps an element unless an element already kept has an equal key. Hashable keys
// are tracked in a set (linear time); keys with equality only are compared with the
// keys kept so far (quadratic).
template <class C, class KeyFn>
C withoutDuplicates(const C& array, KeyFn key) {
  using Key = std::remove_cvref_t<std::invoke_result_t<KeyFn&, const ElementOf<C>&>>;
  C kept;
  if constexpr (Hashable<Key>) {
    std::unordered_set<Key, Hash<Key>> seen;
    for (const auto& element : array)
      if (seen.insert(key(element)).second) kept.push_back(element);
  } else {
    std::vector<Key> seen;
    for (const auto& element : array) {
      Key k = key(element);
      if (std::find(seen.begin(), seen.end(), k) == seen.end()) {
        seen.push_back(std::move(k));
        kept.push_back(element);
      }
    }
  }
  return kept;
}

// Moves one element from `from` to `to`; nothing happens when either position lies
// outside the array or they are equal. Towards the front the element ends at `to`.
// Towards the end, a move by one place swaps the neighbours, and a longer move puts the
// element in front of the one that stood at `to` (it ends at `to` - 1).
template <class C>
void move(C& array, qsizetype from, qsizetype to) {
  const auto count = static_cast<qsizetype>(std::size(array));
  if (from < 0 || from >= count || to < 0 || to >= count || from == to) return;
  if (to < from) {
    std::rotate(array.begin() + to, array.begin() + from, array.begin() + from + 1);
  } else if (to == from + 1) {
    using std::swap;
    swap(array[from], array[to]);
  } else {
    std::rotate(array.begin() + from, array.begin() + from + 1, array.begin() + to);
  }
}

// Moves one element so that it lands in front of the element that stood at `toIndex`
// (at the end when `toIndex` is at least the count): a move by one place towards the
// end changes nothing. Nothing happens for equal positions, a `fromIndex` outside the
// array, or a negative `toIndex`.
template <class C>
void moveObject(C& array, qsizetype fromIndex, qsizetype toIndex) {
  const auto count = static_cast<qsizetype>(std::size(array));
  if (fromIndex == toIndex || fromIndex < 0 || fromIndex >= count || toIndex < 0) return;
  auto object = std::move(array[fromIndex]);
  array.erase(array.begin() + fromIndex);
  const auto remaining = count - 1;
  if (remaining < toIndex)
    array.insert(array.end(), std::move(object));
  else
    array.insert(array.begin() + (fromIndex < toIndex ? toIndex - 1 : toIndex), std::move(object));
}

// Appends the text unless a canonically equivalent text is already present.
void addIfNotPresent(QStringList& array, const QString& text);
// Appends the text when there is one.
void addIfNotNil(QStringList& array, const std::optional<QString>& text);

} // namespace zentact
