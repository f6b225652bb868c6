#pragma once
// Helpers of the shape tests: the end points of a path's elements, drawing options.

#include "CorvaneAppKit/shapes/ShapeModel.h"

#include <vector>

namespace shapetest {

// The end points of a path's elements, close elements left out.
inline std::vector<QPointF> endPoints(const zentact::shapes::OptionalPath& path) {
  std::vector<QPointF> result;
  for (const auto& e : path->elements()) {
    if (e.kind != zentact::geometry::PathElement::Kind::close) {
      result.push_back(e.point);
    }
  }
  return result;
}

// Drawing options for a preview, and for a node's own identifier.
inline zentact::shapes::ShapeDrawingOptions previewDrawing() {
  zentact::shapes::ShapeDrawingOptions options;
  options.isPreview = true;
  return options;
}
inline zentact::shapes::ShapeDrawingOptions drawingFor(const QString& nodeIdentifier) {
  zentact::shapes::ShapeDrawingOptions options;
  options.nodeIdentifier = nodeIdentifier;
  return options;
}

} // namespace shapetest
