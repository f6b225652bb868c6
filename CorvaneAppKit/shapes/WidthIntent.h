#pragma once
// How the width of a measured node is chosen: a preferred maximum the layout may use,
// or a minimum or exact width the author set. Plain value; any thread.

namespace zentact::shapes {

struct WidthIntent {
  enum class Kind { automatic, authoredMinimum, authoredExact };
  Kind kind = Kind::automatic;
  // The preferred maximum, or the authored width.
  double width = 0;

  static WidthIntent automatic(double preferredMaximum) {
    return {Kind::automatic, preferredMaximum};
  }
  static WidthIntent authoredMinimum(double width) { return {Kind::authoredMinimum, width}; }
  static WidthIntent authoredExact(double width) { return {Kind::authoredExact, width}; }
  bool operator==(const WidthIntent&) const = default;
};

} // namespace zentact::shapes
