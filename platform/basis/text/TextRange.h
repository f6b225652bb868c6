#pragma once
// A span of text in UTF-16 code units, the unit every length and index of the system's
// text is counted in. Plain value; any thread.

#include <QtGlobal>

namespace basis {

// The location of "nothing found" (and of a capture group that did not take part in a match).
inline constexpr qsizetype kNotFound = -1;

struct TextRange {
  qsizetype location = kNotFound;
  qsizetype length = 0;

  constexpr qsizetype end() const { return location + length; }
  constexpr bool isFound() const { return location != kNotFound; }
  // Whether the UTF-16 index lies inside [location, end).
  constexpr bool contains(qsizetype index) const { return index >= location && index < end(); }
  // Whether the range lies inside a text of `size` UTF-16 units.
  constexpr bool isWithin(qsizetype size) const {
    return location >= 0 && length >= 0 && location <= size && length <= size - location;
  }
  friend constexpr bool operator==(const TextRange&, const TextRange&) = default;
};

} // namespace basis
