#include "VantoCore/Geometry/Rectangle.h"

#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace zentact {

namespace {

double maxX(const QRectF& r) {
  return r.x() + r.width();
}
double maxY(const QRectF& r) {
  return r.y() + r.height();
}
double midX(const QRectF& r) {
  return r.x() + r.width() / 2;
}
double midY(const QRectF& r) {
  return r.y() + r.height() / 2;
}
bool isEmpty(const QRectF& r) {
  return !(r.width() > 0) || !(r.height() > 0);
}

QString number(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString stringFromSize(const QSizeF& s) {
  return u"{"_qs + number(s.width()) + u", "_qs + number(s.height()) + u'}';
}

QString stringFromRange(const basis::TextRange& r) {
  return u"{"_qs + QString::number(r.location) + u", "_qs + QString::number(r.length) + u'}';
}

} // namespace

QPointF Rectangle::PointForCorner(int corner, const QRectF& r) {
  switch (corner) {
    case 0:
      return {r.x(), r.y()};
    case 1:
      return {r.x(), maxY(r)};
    case 2:
      return {maxX(r), maxY(r)};
    case 3:
      return {maxX(r), r.y()};
    case 4:
      return {r.x(), midY(r)};
    case 5:
      return {midX(r), maxY(r)};
    case 6:
      return {maxX(r), midY(r)};
    case 7:
      return {midX(r), r.y()};
    case 8:
      return {midX(r), midY(r)};
    default:
      return {0, 0};
  }
}

int Rectangle::OppositeCorner(int corner) {
  static constexpr int opposite[] = {2, 3, 0, 1, 6, 7, 4, 5, 8};
  return corner >= 0 && corner <= 8 ? opposite[corner] : -1;
}

double Rectangle::DistanceBetweenPointsSquared(const QPointF& a, const QPointF& b) {
  const double dx = b.x() - a.x(), dy = b.y() - a.y();
  return dx * dx + dy * dy;
}

double Rectangle::DistanceBetweenPoints(const QPointF& a, const QPointF& b) {
  return std::sqrt(DistanceBetweenPointsSquared(a, b));
}

int Rectangle::ClosestCommonCorner(const QRectF& a, const QRectF& b) {
  int best = 0;
  double bestDistance = std::numeric_limits<double>::max();
  for (int corner = 0; corner < 8; ++corner) {
    const double d =
        DistanceBetweenPointsSquared(PointForCorner(corner, a), PointForCorner(corner, b));
    if (d < bestDistance) {
      bestDistance = d;
      best = corner;
    }
  }
  return best;
}

int Rectangle::ClosestBottomCorner(const QRectF& a, const QRectF& b, bool flipped) {
  static constexpr int whenFlipped[] = {1, 2, 2, 2, 1, 2, 2, 5, 5};
  static constexpr int whenUnflipped[] = {3, 0, 3, 3, 0, 7, 3, 3, 7};
  const int c = ClosestCommonCorner(a, b);
  if (c < 0 || c > 8) return flipped ? 2 : 3;
  return flipped ? whenFlipped[c] : whenUnflipped[c];
}

QRectF Rectangle::ConstrainedRectInRect(const QRectF& inner, const QRectF& outer) {
  const double dx = (maxX(outer) < maxX(inner) ? maxX(outer) - maxX(inner) : 0) +
                    (inner.x() < outer.x() ? outer.x() - inner.x() : 0);
  const double dy = (maxY(outer) < maxY(inner) ? maxY(outer) - maxY(inner) : 0) +
                    (inner.y() < outer.y() ? outer.y() - inner.y() : 0);
  return inner.translated(dx, dy);
}

QRectF Rectangle::CenteredRectInRect(const QRectF& source, const QRectF& destination, bool integral,
                                     bool roundOffSize) {
  const double insetX = (destination.width() - source.width()) / 2;
  const double insetY = (destination.height() - source.height()) / 2;
  QRectF r(destination.x() + insetX, destination.y() + insetY, destination.width() - 2 * insetX,
           destination.height() - 2 * insetY);
  if (integral) {
    if (isEmpty(r)) {
      r = QRectF();
    } else {
      const double x = std::floor(r.x()), y = std::floor(r.y());
      r = QRectF(x, y, std::ceil(maxX(r)) - x, std::ceil(maxY(r)) - y);
    }
    if (roundOffSize) r.setSize(QSizeF(std::round(source.width()), std::round(source.height())));
  } else {
    r = QRectF(std::floor(r.x() + 0.5), std::floor(r.y() + 0.5), std::ceil(r.width()),
               std::ceil(r.height()));
  }
  return r;
}

QRectF Rectangle::FloorRect(const QRectF& r) {
  const double x = std::floor(r.x()), y = std::floor(r.y());
  return {x, y, std::floor(maxX(r)) - x, std::floor(maxY(r)) - y};
}

QRectF Rectangle::SubtractRect(const QRectF& a, const QRectF& b) {
  const double width = b.height() == a.height() ? a.width() - b.width() : a.width();
  const double height = b.width() == a.width() ? a.height() - b.height() : a.height();
  const double x = (height == a.height() && b.x() == a.x()) ? maxX(b) : a.x();
  const double y = (width == a.width() && b.y() == a.y()) ? maxY(b) : a.y();
  return {x, y, width, height};
}

bool Rectangle::CoincidentRects(const QRectF& a, const QRectF& b) {
  const bool first =
      (a.x() == b.x() && a.y() == b.y()) || (maxX(a) == maxX(b) && maxY(a) == maxY(b));
  const bool second =
      (a.x() == b.x() && maxY(a) == maxY(b)) || (maxX(a) == maxX(b) && a.y() == b.y());
  return first && second;
}

QRectF Rectangle::AlignedRectInRectAtCorner(const QRectF& source, const QRectF& destination,
                                            int corner) {
  const QPointF from = PointForCorner(corner, source), to = PointForCorner(corner, destination);
  return source.translated(to - from);
}

QRectF Rectangle::RectCenteredAtCorner(const QRectF& rect, int corner, const QSizeF& size) {
  const QPointF c = PointForCorner(corner, rect);
  QRectF r(c.x() - size.width() / 2, c.y() - size.height() / 2, size.width(), size.height());
  if (corner == 1 || corner == 2 || corner == 5) r.translate(0, -0.5);
  if (corner == 2 || corner == 3 || corner == 6) r.translate(-0.5, 0);
  return r;
}

QPointF Rectangle::ConstrainPointRelativeToCornerInRect(const QRectF& rect, int corner,
                                                        const QPointF& p) {
  const QPointF c = PointForCorner(corner, rect);
  switch (corner) {
    case 0:
      return {std::max(p.x(), c.x()), std::max(p.y(), c.y())};
    case 1:
      return {std::max(p.x(), c.x()), std::min(p.y(), c.y())};
    case 2:
      return {std::min(p.x(), c.x()), std::min(p.y(), c.y())};
    case 3:
      return {std::min(p.x(), c.x()), std::max(p.y(), c.y())};
    case 4:
      return {std::max(p.x(), c.x()), c.y()};
    case 5:
      return {c.x(), std::min(p.y(), c.y())};
    case 6:
      return {std::min(p.x(), c.x()), c.y()};
    case 7:
      return {c.x(), std::max(p.y(), c.y())};
    case 8:
      return {std::clamp(p.x(), rect.x(), std::max(rect.x(), maxX(rect))),
              std::clamp(p.y(), rect.y(), std::max(rect.y(), maxY(rect)))};
    default:
      return {0, 0};
  }
}

QRectF Rectangle::RectBySettingCornerPoint(const QRectF& r, int corner, const QPointF& p) {
  const QPointF o = PointForCorner(OppositeCorner(corner), r);
  switch (corner) {
    case 0:
      return {p.x(), p.y(), o.x() - p.x(), o.y() - p.y()};
    case 1:
      return {p.x(), r.y(), o.x() - p.x(), p.y() - o.y()};
    case 2:
      return {r.x(), r.y(), p.x() - o.x(), p.y() - o.y()};
    case 3:
      return {r.x(), p.y(), p.x() - o.x(), o.y() - p.y()};
    case 4:
      return {p.x(), r.y(), o.x() - p.x(), r.height()};
    case 5:
      return {r.x(), r.y(), r.width(), p.y() - o.y()};
    case 6:
      return {r.x(), r.y(), p.x() - o.x(), r.height()};
    case 7:
      return {r.x(), p.y(), r.width(), o.y() - p.y()};
    case 8:
      return r.translated(p.x() - o.x(), p.y() - o.y());
    default:
      return r;
  }
}

bool Rectangle::rectListsIntersect(const QList<QRectF>& a, const QList<QRectF>& b) {
  for (const QRectF& x : a)
    for (const QRectF& y : b)
      if (intersects(x, y)) return true;
  return false;
}

QRectF Rectangle::FlippedRectOnScreen(const QRectF& r, const QRectF& screen) {
  return {r.x(), screen.height() - r.height() - r.y(), r.width(), r.height()};
}

bool Rectangle::intersects(const QRectF& a, const QRectF& b) {
  if (isEmpty(a) || isEmpty(b)) return false;
  return a.x() < maxX(b) && b.x() < maxX(a) && a.y() < maxY(b) && b.y() < maxY(a);
}

QRectF Rectangle::united(const QRectF& a, const QRectF& b) {
  if (isEmpty(a)) return isEmpty(b) ? QRectF() : b;
  if (isEmpty(b)) return a;
  const double x = std::min(a.x(), b.x()), y = std::min(a.y(), b.y());
  return {x, y, std::max(maxX(a), maxX(b)) - x, std::max(maxY(a), maxY(b)) - y};
}

QString Rectangle::stringFromRect(const QRectF& r) {
  return u"{{"_qs + number(r.x()) + u", "_qs + number(r.y()) + u"}, "_qs +
         stringFromSize(r.size()) + u'}';
}

Rectangle Rectangle::rectangleWithRect(const QRectF& rect) {
  Rectangle r;
  r.rect = rect;
  return r;
}

Rectangle Rectangle::rectangleWithRect(const QRectF& rect, bool leftCap, bool rightCap) {
  Rectangle r = rectangleWithRect(rect);
  r.leftCap = leftCap;
  r.rightCap = rightCap;
  return r;
}

Rectangle Rectangle::rectangleWithRectTopBottom(const QRectF& rect, bool topCap, bool bottomCap) {
  Rectangle r = rectangleWithRect(rect);
  r.topCap = topCap;
  r.bottomCap = bottomCap;
  return r;
}

void Rectangle::adjustOriginBy(double dx, double dy) {
  for (QRectF* area : {&rect, &textRect, &timeRect, &startTimeRect, &endTimeRect, &travelRect,
                       &checkboxRect, &originalRect, &joinButtonRect})
    if (!isEmpty(*area)) area->translate(dx, dy);
}

QString Rectangle::description() const {
  QStringList features;
  const std::pair<bool, const char*> flags[] = {
      {leftCap, "leftCap"},         {rightCap, "rightCap"},  {topCap, "topCap"},
      {bottomCap, "bottomCap"},     {leftFade, "leftFade"},  {rightFade, "rightFade"},
      {isMultiLine, "isMultiLine"}, {isClipped, "isClipped"}};
  for (const auto& [set, name] : flags)
    if (set) features.append(QString::fromLatin1(name));
  char address[32];
  std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
  return u"<Rectangle "_qs + QString::fromLatin1(address) + u">: rect = "_qs +
         stringFromRect(rect) + u", textRect = "_qs + stringFromRect(textRect) +
         u", actualTextSize = "_qs + stringFromSize(actualTextSize) + u", timeRect = "_qs +
         stringFromRect(timeRect) + u", travelRect = "_qs + stringFromRect(travelRect) +
         u", checkboxRect = "_qs + stringFromRect(checkboxRect) + u", originalRect = "_qs +
         stringFromRect(originalRect) + u", cellSpan = "_qs + stringFromRange(cellSpan) +
         u", startTimeRect = "_qs + stringFromRect(startTimeRect) + u", endTimeRect = "_qs +
         stringFromRect(endTimeRect) + u", joinButtonRect = "_qs + stringFromRect(joinButtonRect) +
         u", features = ("_qs + features.join(u',') + u')';
}

QRectF boundingRectForRectList(const QList<Rectangle>& list) {
  QRectF bounds;
  for (const Rectangle& r : list) bounds = Rectangle::united(bounds, r.rect);
  return bounds;
}

bool rectIntersectsRectList(const QList<Rectangle>& list, const QRectF& rect) {
  return std::any_of(list.cbegin(), list.cend(),
                     [&](const Rectangle& r) { return Rectangle::intersects(r.rect, rect); });
}

bool pointInRectList(const QList<Rectangle>& list, const QPointF& p) {
  return std::any_of(list.cbegin(), list.cend(), [&](const Rectangle& r) {
    return !isEmpty(r.rect) && p.x() >= r.rect.x() && p.x() < maxX(r.rect) && p.y() >= r.rect.y() &&
           p.y() < maxY(r.rect);
  });
}

QString stringRepresentationOfRectList(const QList<Rectangle>& list) {
  QStringList texts;
  for (const Rectangle& r : list) texts.append(Rectangle::stringFromRect(r.rect));
  return texts.join(u';');
}

const Rectangle* rectangleForCell(const QList<Rectangle>& list, const std::shared_ptr<void>& cell) {
  if (!cell) return nullptr;
  for (const Rectangle& r : list)
    if (r.cell.lock() == cell) return &r;
  return nullptr;
}

QRectF placeRectIntoRectList(const QList<Rectangle>& list, const QRectF& rect, const QRectF& area) {
  QRectF candidate(area.x(), area.y(), rect.width(), rect.height());
  for (;;) {
    for (bool moved = true; moved;) {
      moved = false;
      for (const Rectangle& r : list) {
        if (Rectangle::intersects(r.rect, candidate)) {
          candidate.moveLeft(maxX(r.rect));
          moved = true;
          break;
        }
      }
    }
    if (candidate.x() + rect.width() <= maxX(area)) return candidate;
    double rowY = 100;
    for (const Rectangle& r : list)
      if (r.rect.y() <= candidate.y()) rowY = std::max(rowY, maxY(r.rect));
    // A row that does not rise would be tried again without end: no room either.
    if (rowY <= candidate.y() || rowY + rect.height() >= maxY(area)) return QRectF();
    candidate = QRectF(area.x(), rowY, rect.width(), rect.height());
  }
}

} // namespace zentact
