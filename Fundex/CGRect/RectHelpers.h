#pragma once
// Rectangle geometry for layout: corners, centring and aligning one rectangle in
// another, scaling, rounding and half-point alignment. Edges (minimum, maximum, middle)
// are those of the standardised rectangle (a negative width or height first turned
// positive by moving the origin); "stored" values are used as they are. Rectangles hash
// origin x, origin y, width and height with both zeros alike. Pure; any thread.

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <cstddef>

namespace zentact::geometry {

enum class AlignmentMode { vertical, horizontal, both };

// The stored origin.
QPointF topLeft(const QRectF& rect);
// (maximum x, minimum y)
QPointF topRight(const QRectF& rect);
// (minimum x, maximum y)
QPointF bottomLeft(const QRectF& rect);
QPointF bottomRight(const QRectF& rect);
QPointF center(const QRectF& rect);
// The same point as center(), under the name layout code reads it by.
QPointF midPoint(const QRectF& rect);
// Stored width × stored height.
double area(const QRectF& rect);
// The rectangle's stored size moved to the middle of `other` vertically, horizontally or both.
QRectF aligned(const QRectF& rect, const QRectF& other, AlignmentMode mode);
QRectF centered(const QRectF& rect, const QRectF& other);
// Grown (factor above 1) or shrunk around the same centre; the null rectangle when a
// side would become negative.
QRectF scaledBy(const QRectF& rect, double factor);
// The scaled size in the rectangle's own space (origin at zero): centred horizontally,
// touching the far y edge, made integral (smallest rectangle with whole edges around it).
QRectF scaled(const QRectF& rect, double factor);
// The same with each side at most the given size.
QRectF scaled(const QRectF& rect, double factor, const QSizeF& maxSize);
// Each stored number made integral, halves away from zero.
QRectF rounded(const QRectF& rect);
QRectF alignedToHalfPixels(const QRectF& rect);
// Conversions of a centre point between absolute and relative coordinates: no caller
// settles what such a conversion means, so both answer the rectangle unchanged.
QRectF absolute(const QRectF& rect, const QPointF& centerPoint);
QRectF relative(const QRectF& rect, const QPointF& centerPoint);

struct RectHash {
  std::size_t operator()(const QRectF& rect) const;
};

} // namespace zentact::geometry
