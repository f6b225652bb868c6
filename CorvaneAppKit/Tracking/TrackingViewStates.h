#pragma once
// The resolved interaction states of a tracking view, as a set of flags. `normal` is the
// state at rest (none of over, pressed, selected, highlighted); `disabled` only ever comes
// alone; `overPressed` is over and pressed together, not a flag of its own.

#include <initializer_list>

namespace zentact {

struct TrackingViewStates {
  int rawValue = 0;

  constexpr TrackingViewStates() = default;
  constexpr explicit TrackingViewStates(int raw) : rawValue(raw) {}
  constexpr TrackingViewStates(std::initializer_list<TrackingViewStates> members) {
    for (auto m : members) rawValue |= m.rawValue;
  }

  static constexpr TrackingViewStates normal() { return TrackingViewStates(1); }
  static constexpr TrackingViewStates over() { return TrackingViewStates(2); }
  static constexpr TrackingViewStates entered() { return TrackingViewStates(4); }
  static constexpr TrackingViewStates pressed() { return TrackingViewStates(8); }
  static constexpr TrackingViewStates disabled() { return TrackingViewStates(16); }
  static constexpr TrackingViewStates selected() { return TrackingViewStates(32); }
  static constexpr TrackingViewStates highlighted() { return TrackingViewStates(64); }
  static constexpr TrackingViewStates overPressed() { return TrackingViewStates(10); }

  constexpr bool contains(TrackingViewStates m) const {
    return m.rawValue != 0 && (rawValue & m.rawValue) == m.rawValue;
  }
  constexpr bool intersects(TrackingViewStates m) const { return (rawValue & m.rawValue) != 0; }
  constexpr bool isEmpty() const { return rawValue == 0; }
  constexpr void insert(TrackingViewStates m) { rawValue |= m.rawValue; }
  constexpr void remove(TrackingViewStates m) { rawValue &= ~m.rawValue; }
  constexpr TrackingViewStates operator|(TrackingViewStates m) const {
    return TrackingViewStates(rawValue | m.rawValue);
  }
  constexpr TrackingViewStates operator&(TrackingViewStates m) const {
    return TrackingViewStates(rawValue & m.rawValue);
  }
  constexpr TrackingViewStates operator^(TrackingViewStates m) const {
    return TrackingViewStates(rawValue ^ m.rawValue);
  }
  constexpr bool isSubsetOf(TrackingViewStates m) const { return (rawValue & ~m.rawValue) == 0; }
  constexpr bool isSupersetOf(TrackingViewStates m) const { return m.isSubsetOf(*this); }
  constexpr bool operator==(const TrackingViewStates&) const = default;
};

} // namespace zentact
