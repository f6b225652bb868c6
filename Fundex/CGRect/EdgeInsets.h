#pragma once
// Insets of a rectangle's four sides (top, left, bottom, right), in points, as shapes
// and text layout exchange them without the interface layer. Plain value; any thread.

namespace zentact::geometry {

struct EdgeInsets {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
  bool operator==(const EdgeInsets&) const = default;
};

} // namespace zentact::geometry
