#include "CorvaneAppKit/shapes/BubbleShapes.h"

#include "CorvaneAppKit/shapes/ShapeGeometry.h"

#include <algorithm>
#include <array>
#include <vector>

namespace zentact::shapes {

namespace {

// The comic body without its tail, in drawing order; its bottom lies at 0.86.
constexpr std::array<QPointF, 9> kComicBodyPoints = {
    QPointF(0.16, 0.0),  QPointF(0.84, 0.0),   QPointF(1.0, 0.18),
    QPointF(1.0, 0.68),  QPointF(0.76, 0.855), QPointF(0.62, 0.86),
    QPointF(0.18, 0.86), QPointF(0.0, 0.68),   QPointF(0.0, 0.18)};
constexpr QPointF kComicTailTip(0.8, 1.0);
constexpr double kComicBodyHeight = 0.86;
constexpr double kSpeechBodyHeight = 0.94155;
// (1 − 1/√2) / 2: the margin of the rectangle whose corners lie on an ellipse.
constexpr double kEllipseInset = 0.14644660940672627;

BezierPath unitPolygon(const std::vector<QPointF>& points, const QRectF& r) {
  BezierPath path;
  for (const QPointF& p : points) {
    const QPointF at = fractionPoint(r, p.x(), p.y());
    path.isEmpty() ? path.moveTo(at) : path.lineTo(at);
  }
  if (!path.isEmpty()) {
    path.close();
  }
  return path;
}

const std::vector<QPointF>& comicBody() {
  static const std::vector<QPointF> points(kComicBodyPoints.begin(), kComicBodyPoints.end());
  return points;
}

// The body stretched to the whole height.
const std::vector<QPointF>& taillessComicBody() {
  static const std::vector<QPointF> points = [] {
    std::vector<QPointF> stretched;
    for (const QPointF& p : kComicBodyPoints) {
      stretched.emplace_back(p.x(), p.y() / kComicBodyHeight);
    }
    return stretched;
  }();
  return points;
}

BezierPath arrowOutline(const QRectF& r, bool pointsRight) {
  const double h = r.height();
  const double head = std::min(0.6 * h, r.width());
  const double tip = pointsRight ? r.right() : r.left();
  const double neck = pointsRight ? r.right() - head : r.left() + head;
  const double tail = pointsRight ? r.left() : r.right();
  const double midY = r.center().y();
  BezierPath path;
  path.moveTo({tip, midY});
  path.lineTo({neck, midY - 0.3 * h});
  path.lineTo({neck, midY - 0.2 * h});
  path.lineTo({tail, midY - 0.2 * h});
  path.lineTo({tail, midY + 0.2 * h});
  path.lineTo({neck, midY + 0.2 * h});
  path.lineTo({neck, midY + 0.3 * h});
  path.lineTo({tip, midY});
  path.close();
  return path;
}

// The rectangle inset on each side by the ellipse margin plus a thousandth of a point.
QRectF ellipseCore(const QRectF& r) {
  const double dx = r.width() * kEllipseInset + 0.001;
  const double dy = r.height() * kEllipseInset + 0.001;
  return r.adjusted(dx, dy, -dx, -dy);
}

QRectF speechBody(const QRectF& r) {
  return {r.left(), r.top(), r.width(), kSpeechBodyHeight * r.height()};
}

OptionalPath drawableOrNone(const QRectF& r, const BezierPath& path) {
  return isDrawable(r) ? OptionalPath(path) : std::nullopt;
}

} // namespace

OptionalPath ArrowLeftShapeModel::createPath(const QRectF& rect, const ShapeDrawingOptions&) const {
  const QRectF r = rect.normalized();
  return isDrawable(r) ? arrowOutline(r, false) : BezierPath();
}

EdgeInsets ArrowLeftShapeModel::textPaddingInsets(const QSizeF& size) const {
  const QSizeF s = normalizedSize(size);
  return {0.1 * s.height(), 0.25 * s.width(), 0.1 * s.height(), 0.05 * s.width()};
}

ShapeSizingPolicy ArrowLeftShapeModel::sizingPolicy() const {
  return ShapeSizingPolicy::aspectLocked(2.4, {0, 0});
}

OptionalPath ArrowRightShapeModel::createPath(const QRectF& rect,
                                              const ShapeDrawingOptions&) const {
  const QRectF r = rect.normalized();
  return isDrawable(r) ? arrowOutline(r, true) : BezierPath();
}

EdgeInsets ArrowRightShapeModel::textPaddingInsets(const QSizeF& size) const {
  const QSizeF s = normalizedSize(size);
  return {0.1 * s.height(), 0.05 * s.width(), 0.1 * s.height(), 0.25 * s.width()};
}

ShapeSizingPolicy ArrowRightShapeModel::sizingPolicy() const {
  return ShapeSizingPolicy::aspectLocked(2.4, {0, 0});
}

OptionalPath ComicBubbleShapeModel::createPath(const QRectF& rect,
                                               const ShapeDrawingOptions&) const {
  const QRectF r = rect.normalized();
  if (!isDrawable(r)) {
    return BezierPath();
  }
  std::vector<QPointF> points = comicBody();
  points.insert(points.begin() + 5, kComicTailTip);
  return unitPolygon(points, r);
}

OptionalPath ComicBubbleShapeModel::textFlowPath(const QRectF& rect) const {
  const QRectF r = rect.normalized();
  return drawableOrNone(r, unitPolygon(comicBody(), r));
}

ShapeTextInteriorRegion ComicBubbleShapeModel::textInteriorRegion(const QRectF& rect,
                                                                  const QString&, double) const {
  const QRectF r = rect.normalized();
  const double w = r.width();
  const double h = r.height();
  return {textFlowPath(r), {r.left() + 0.12 * w, r.top() + 0.12 * h, 0.76 * w, 0.62 * h}};
}

EdgeInsets ComicBubbleShapeModel::textPaddingInsets(const QSizeF& size) const {
  const QSizeF s = normalizedSize(size);
  return {0.12 * s.height(), 0.12 * s.width(), 0.26 * s.height(), 0.12 * s.width()};
}

ShapeSizingPolicy ComicBubbleShapeModel::sizingPolicy() const {
  return ShapeSizingPolicy::aspectLocked(1.3, {78, 60});
}

OptionalPath ComicBubbleShapeModel::taillessBodyPath(const QRectF& rect) const {
  const QRectF r = rect.normalized();
  return drawableOrNone(r, unitPolygon(taillessComicBody(), r));
}

ShapeTextInteriorRegion ComicBubbleShapeModel::taillessBodyTextInteriorRegion(
    const QRectF& rect) const {
  const QRectF r = rect.normalized();
  const double w = r.width();
  const double h = r.height();
  return {taillessBodyPath(r),
          {r.left() + 0.12 * w, r.top() + (0.12 / kComicBodyHeight) * h, 0.76 * w,
           (0.62 / kComicBodyHeight) * h}};
}

EdgeInsets ComicBubbleShapeModel::taillessBodyTextPaddingInsets(const QSizeF& size) const {
  const QSizeF s = normalizedSize(size);
  const double vertical = s.height() * (0.12 / kComicBodyHeight);
  return {vertical, 0.12 * s.width(), vertical, 0.12 * s.width()};
}

OptionalPath SpeechBubbleShapeModel::createPath(const QRectF& rect,
                                                const ShapeDrawingOptions&) const {
  const QRectF r = rect.normalized();
  if (!isDrawable(r)) {
    return BezierPath();
  }
  return fractionPath(
      r, {moveStep(0.80703, 0.84234), curveStep(1.0, 0.47078, 0.92447, 0.75621, 1.0, 0.62181),
          curveStep(0.5, 0.0, 1.0, 0.21079, 0.77617, 0.0),
          curveStep(0.0, 0.47078, 0.22387, 0.0, 0.0, 0.21079),
          curveStep(0.5, 0.94155, 0.0, 0.7308, 0.22387, 0.94155),
          curveStep(0.6621, 0.91623, 0.55673, 0.94155, 0.61127, 0.9326),
          curveStep(0.85, 0.96, 0.72, 0.98, 0.85, 0.96),
          curveStep(0.80703, 0.84234, 0.83, 0.92, 0.815, 0.88), closeStep()});
}

OptionalPath SpeechBubbleShapeModel::textFlowPath(const QRectF& rect) const {
  const QRectF r = rect.normalized();
  return drawableOrNone(r, BezierPath::oval(speechBody(r)));
}

ShapeTextInteriorRegion SpeechBubbleShapeModel::textInteriorRegion(const QRectF& rect,
                                                                   const QString&, double) const {
  const QRectF r = rect.normalized();
  return {textFlowPath(r), ellipseCore(speechBody(r))};
}

EdgeInsets SpeechBubbleShapeModel::textPaddingInsets(const QSizeF& size) const {
  const QSizeF s = normalizedSize(size);
  return {0.1 * s.height(), 0.1 * s.width(), 0.2 * s.height(), 0.1 * s.width()};
}

ShapeSizingPolicy SpeechBubbleShapeModel::sizingPolicy() const {
  return ShapeSizingPolicy::aspectLocked(1.2, {72, 56});
}

OptionalPath SpeechBubbleShapeModel::taillessBodyPath(const QRectF& rect) const {
  const QRectF r = rect.normalized();
  return drawableOrNone(r, BezierPath::oval(r));
}

ShapeTextInteriorRegion SpeechBubbleShapeModel::taillessBodyTextInteriorRegion(
    const QRectF& rect) const {
  const QRectF r = rect.normalized();
  return {taillessBodyPath(r), ellipseCore(r)};
}

EdgeInsets SpeechBubbleShapeModel::taillessBodyTextPaddingInsets(const QSizeF& size) const {
  const QSizeF s = normalizedSize(size);
  return {0.1 * s.height(), 0.1 * s.width(), 0.1 * s.height(), 0.1 * s.width()};
}

} // namespace zentact::shapes
