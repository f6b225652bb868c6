#pragma once
// Rectangle: geometry on plain rectangles and points (centring with chosen rounding,
// keeping a rectangle inside another, the nine reference points of a rectangle), and, as
// an instance, the record of where one laid-out item sits on a drawn grid and where its
// parts are. Rectangle lists answer hit tests, bounds, a text form, a lookup by cell and
// a first-fit placement.
//
// Rectangles are (x, y, width, height) in doubles, y growing upwards unless a flag says
// flipped; nothing here normalises negative sizes. The class-level operations are pure
// (any thread); a record is a plain value used on one thread at a time.

#include "basis/text/TextRange.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

namespace zentact {

class Rectangle {
public:
  // Reference point codes: 0 (x, y), 1 (x, maxY), 2 (maxX, maxY), 3 (maxX, y), 4 left
  // middle, 5 top middle, 6 right middle, 7 bottom middle, 8 centre; others (0, 0).
  static QPointF PointForCorner(int corner, const QRectF& rect);
  // The code across the centre; -1 for codes outside 0-8.
  static int OppositeCorner(int corner);
  static double DistanceBetweenPointsSquared(const QPointF& a, const QPointF& b);
  static double DistanceBetweenPoints(const QPointF& a, const QPointF& b);
  // The code (0-7) whose points of the two rectangles lie closest; the lowest on ties.
  static int ClosestCommonCorner(const QRectF& a, const QRectF& b);
  static int ClosestBottomCorner(const QRectF& a, const QRectF& b, bool flipped);
  // The inner rectangle moved (size kept) to lie within the outer one where it can.
  static QRectF ConstrainedRectInRect(const QRectF& inner, const QRectF& outer);
  static QRectF CenteredRectInRect(const QRectF& source, const QRectF& destination, bool integral,
                                   bool roundOffSize = true);
  static QRectF FloorRect(const QRectF& rect);
  // The part of a left after cutting off a strip b that spans its whole height or width.
  static QRectF SubtractRect(const QRectF& a, const QRectF& b);
  // Whether the two share one whole edge.
  static bool CoincidentRects(const QRectF& a, const QRectF& b);
  static QRectF AlignedRectInRectAtCorner(const QRectF& source, const QRectF& destination,
                                          int corner);
  static QRectF RectCenteredAtCorner(const QRectF& rect, int corner, const QSizeF& size);
  static QPointF ConstrainPointRelativeToCornerInRect(const QRectF& rect, int corner,
                                                      const QPointF& point);
  static QRectF RectBySettingCornerPoint(const QRectF& rect, int corner, const QPointF& point);
  static bool rectListsIntersect(const QList<QRectF>& a, const QList<QRectF>& b);
  static QRectF FlippedRectOnScreen(const QRectF& rect, const QRectF& screen);

  // Both have a positive width and height overlap (false for empty rectangles).
  static bool intersects(const QRectF& a, const QRectF& b);
  // The smallest rectangle holding both; an empty rectangle adds nothing.
  static QRectF united(const QRectF& a, const QRectF& b);
  // "{{x, y}, {w, h}}", the platform's text of a rectangle.
  static QString stringFromRect(const QRectF& rect);

  // Layout record.
  static Rectangle rectangleWithRect(const QRectF& rect);
  static Rectangle rectangleWithRect(const QRectF& rect, bool leftCap, bool rightCap);
  static Rectangle rectangleWithRectTopBottom(const QRectF& rect, bool topCap, bool bottomCap);

  QRectF rect, textRect, timeRect, travelRect, checkboxRect, originalRect, joinButtonRect,
      priorityRect;
  QRectF startTimeRect, endTimeRect;
  // Zero until measured (QSizeF alone starts at -1 by -1, an invalid size).
  QSizeF actualTextSize{0, 0};
  bool leftCap = false, rightCap = false, topCap = false, bottomCap = false;
  bool leftFade = false, rightFade = false, isMultiLine = false, isClipped = false,
       checkboxSelected = false;
  // The grid cells the item covers.
  basis::TextRange cellSpan{0, 0};
  // The grid cell object the item belongs to; none once that object is gone.
  std::weak_ptr<void> cell;

  // Moves every non-empty area except priorityRect.
  void adjustOriginBy(double dx, double dy);
  QString description() const;
};

// Lists of layout records; each record's `rect` counts.
QRectF boundingRectForRectList(const QList<Rectangle>& list);
bool rectIntersectsRectList(const QList<Rectangle>& list, const QRectF& rect);
bool pointInRectList(const QList<Rectangle>& list, const QPointF& point);
QString stringRepresentationOfRectList(const QList<Rectangle>& list);
// The first record whose cell is that very object.
const Rectangle* rectangleForCell(const QList<Rectangle>& list, const std::shared_ptr<void>& cell);
// Where a box of the rectangle's size fits inside the area without overlapping, row by
// row; the zero rectangle when there is no room.
QRectF placeRectIntoRectList(const QList<Rectangle>& list, const QRectF& rect, const QRectF& area);

} // namespace zentact
