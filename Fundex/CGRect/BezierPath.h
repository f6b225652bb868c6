#pragma once
// A vector path value: subpaths of lines and cubic curves with an explicit element
// list, so two paths compare exactly element by element. Shapes build their outlines
// with it; drawing code converts it to QPainterPath. Containment and flattening work on
// the path's own polygons with a stated flatness, so results never depend on Qt's
// private curve tolerance. Plain value; any thread.

#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>

#include <optional>
#include <vector>

namespace zentact::geometry {

enum class WindingRule { nonZero, evenOdd };

struct PathElement {
  enum class Kind { moveTo, lineTo, curveTo, close };
  Kind kind = Kind::moveTo;
  // The end point (the subpath's start for close).
  QPointF point;
  // Only for curveTo.
  QPointF control1;
  QPointF control2;
  bool operator==(const PathElement&) const = default;
};

class BezierPath {
public:
  // The flatness flattened() uses unless told otherwise: the largest distance, in
  // points, between a curve and the chords that stand in for it.
  static constexpr double kDefaultFlatness = 0.6;
  // The handle length of a quarter ellipse drawn as one cubic curve, as a fraction of
  // the radius.
  static constexpr double kQuarterCircleHandle = 0.5522847498307936;

  BezierPath() = default;

  // Four lines from the stored origin clockwise on screen (y down), closed.
  static BezierPath rect(const QRectF& rect);
  // Four quarter curves starting at (maxX, midY); empty for a rectangle without area
  // or with a non-finite extent.
  static BezierPath oval(const QRectF& rect);
  // Radii above half the side are lowered to it; a radius that is not above 0 gives
  // the plain rectangle.
  static BezierPath roundedRect(const QRectF& rect, double xRadius, double yRadius);

  void moveTo(const QPointF& point);
  // A line or curve without a current point only moves to its end point.
  void lineTo(const QPointF& point);
  void curveTo(const QPointF& end, const QPointF& control1, const QPointF& control2);
  // Adds the cubic equivalent of the quadratic curve from the current point.
  void quadCurveTo(const QPointF& end, const QPointF& control);
  void close();
  void appendRect(const QRectF& rect);
  void append(const BezierPath& other);
  void removeAllPoints();

  bool isEmpty() const { return elements_.empty(); }
  const std::vector<PathElement>& elements() const { return elements_; }
  std::optional<QPointF> currentPoint() const;
  WindingRule windingRule() const { return windingRule_; }
  void setWindingRule(WindingRule rule) { windingRule_ = rule; }

  // The smallest rectangle around every point and control point; null when empty.
  QRectF controlPointBounds() const;
  // The rectangle around the flattened outline (curves followed within 0.01 points).
  QRectF bounds() const;
  // Whether the point is inside the filled area under the winding rule. Open subpaths
  // count as closed by a straight line back to their start.
  bool contains(const QPointF& point) const;
  // One polygon per subpath, curves replaced by chords that stay within `flatness` of
  // them (a flatness not above 0 counts as the default). Closed subpaths repeat their
  // first point at the end.
  std::vector<QPolygonF> flattened(double flatness = kDefaultFlatness) const;
  QPainterPath toPainterPath() const;

  bool operator==(const BezierPath&) const = default;

private:
  void addSegment(const PathElement& segment);

  std::vector<PathElement> elements_;
  WindingRule windingRule_ = WindingRule::nonZero;
  // Where the open subpath began, for close() and for drawing after close().
  std::optional<QPointF> subpathStart_;
  std::optional<QPointF> current_;
};

} // namespace zentact::geometry
