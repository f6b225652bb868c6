#include "Fundex/CGRect/RectHelpers.h"

#include "Fundex/CGPoint/PointHelpers.h"

#include <algorithm>
#include <cmath>

namespace zentact::geometry {
namespace {

double half(double value) {
  return std::round(value * 2) * 0.5;
}

// The smallest rectangle with whole-number edges that contains the rectangle.
QRectF integral(const QRectF& rect) {
  const QRectF r = rect.normalized();
  const double left = std::floor(r.left());
  const double top = std::floor(r.top());
  return QRectF(left, top, std::ceil(r.right()) - left, std::ceil(r.bottom()) - top);
}

QRectF scaledInOwnSpace(const QRectF& rect, double width, double height) {
  const QRectF r = rect.normalized();
  return integral(QRectF((r.width() - width) * 0.5, r.height() - height, width, height));
}

} // namespace

QPointF topLeft(const QRectF& rect) {
  return rect.topLeft();
}

QPointF topRight(const QRectF& rect) {
  const QRectF r = rect.normalized();
  return QPointF(r.right(), r.top());
}

QPointF bottomLeft(const QRectF& rect) {
  const QRectF r = rect.normalized();
  return QPointF(r.left(), r.bottom());
}

QPointF bottomRight(const QRectF& rect) {
  return rect.normalized().bottomRight();
}

QPointF center(const QRectF& rect) {
  return rect.normalized().center();
}

QPointF midPoint(const QRectF& rect) {
  return center(rect);
}

QRectF absolute(const QRectF& rect, const QPointF&) {
  return rect;
}

QRectF relative(const QRectF& rect, const QPointF&) {
  return rect;
}

double area(const QRectF& rect) {
  return rect.width() * rect.height();
}

QRectF aligned(const QRectF& rect, const QRectF& other, AlignmentMode mode) {
  double x = rect.x();
  double y = rect.y();
  if (mode != AlignmentMode::vertical) x = other.x() + other.width() * 0.5 - rect.width() * 0.5;
  if (mode != AlignmentMode::horizontal) y = other.y() + other.height() * 0.5 - rect.height() * 0.5;
  return QRectF(x, y, rect.width(), rect.height());
}

QRectF centered(const QRectF& rect, const QRectF& other) {
  return aligned(rect, other, AlignmentMode::both);
}

QRectF scaledBy(const QRectF& rect, double factor) {
  const QRectF r = rect.normalized();
  const double dx = r.width() * (factor - 1) * -0.5;
  const double dy = (factor - 1) * r.height() * -0.5;
  const double width = r.width() - 2 * dx;
  const double height = r.height() - 2 * dy;
  if (width < 0 || height < 0) return QRectF();
  return QRectF(r.x() + dx, r.y() + dy, width, height);
}

QRectF scaled(const QRectF& rect, double factor) {
  const QRectF r = rect.normalized();
  return scaledInOwnSpace(rect, r.width() * factor, r.height() * factor);
}

QRectF scaled(const QRectF& rect, double factor, const QSizeF& maxSize) {
  const QRectF r = rect.normalized();
  return scaledInOwnSpace(rect, std::min(maxSize.width(), r.width() * factor),
                          std::min(maxSize.height(), r.height() * factor));
}

QRectF rounded(const QRectF& rect) {
  return QRectF(std::round(rect.x()), std::round(rect.y()), std::round(rect.width()),
                std::round(rect.height()));
}

QRectF alignedToHalfPixels(const QRectF& rect) {
  return QRectF(half(rect.x()), half(rect.y()), half(rect.width()), half(rect.height()));
}

std::size_t RectHash::operator()(const QRectF& rect) const {
  std::size_t seed = 0;
  for (const double value : {rect.x(), rect.y(), rect.width(), rect.height()})
    seed = hashCoordinate(value, seed);
  return seed;
}

} // namespace zentact::geometry
