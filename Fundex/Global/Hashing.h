#pragma once
// One hash for the generic helpers: Qt types hash through qHash (Qt 6.4 gives them no
// std::hash), everything else through std::hash.

#include <QHashFunctions>

#include <cstddef>
#include <functional>

namespace zentact {

template <class T>
concept QtHashable = requires(const T& value) {
  { qHash(value, size_t(0)) } -> std::convertible_to<size_t>;
};

template <class T>
concept StdHashable = requires(const T& value) {
  { std::hash<T>{}(value) } -> std::convertible_to<size_t>;
};

template <class T>
concept Hashable = QtHashable<T> || StdHashable<T>;

template <class T>
struct Hash {
  size_t operator()(const T& value) const {
    if constexpr (StdHashable<T>)
      return std::hash<T>{}(value);
    else
      return qHash(value, size_t(0));
  }
};

} // namespace zentact
