#pragma once
// The one drawing of every circular contact picture: the contact's photo cropped to a
// circle, or, when there is no photo to show, a placeholder disc with the initials and a
// ring, optionally overlaid with a building (company), three people (group) or one
// person (new contact). Callers choose colours, initials and ring width.
//
// Shapes are placed in fractions of the frame from its lower-left corner, y growing
// upward; edges snap to the pixel grid as "R" (m + floor(s·f + 0.5)) or "H"
// (m + floor(s·f) + 0.5) edges. Stateless; a painter is used from its own thread (text
// needs the application's QGuiApplication).

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

namespace zentact::ContactPhotoStyleKit {

struct Options {
  QColor bgColor;
  QColor ringColor;
  QColor textColor;
  QImage photo;
  // False: the photo in a circle; true: the placeholder with initials and ring.
  bool showRinged = false;
  QString abbreviation;
  double ringSize = 1;
  bool isNewContact = false;
  bool isCompany = false;
  bool isPersonGroup = false;
};

// Draws into the frame, in the painter's own (top-left) coordinates; the painter's state
// is left as it was.
void drawContactPhoto(QPainter& painter, const QRectF& frame, const Options& options);
// A transparent image of the size with the picture drawn over all of it.
QImage imageOfContactPhoto(const QSize& imageSize, const Options& options);

// Geometry, in the lower-left frame of the drawing.
double rEdge(double minimum, double extent, double fraction);
double hEdge(double minimum, double extent, double fraction);
// The placeholder's disc and ring ovals.
QRectF discOval(const QRectF& frame);
QRectF ringOval(const QRectF& frame);
// 14 points times the frame's smaller side over 34 (at least 0.1).
double initialsFontSize(const QRectF& frame);

} // namespace zentact::ContactPhotoStyleKit
