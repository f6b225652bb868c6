#include "ContactPhotoStyleKit.h"

#include "Fundex/Font/FontStringForm.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace zentact::ContactPhotoStyleKit {

namespace {

constexpr int kPointsPerMeter = 2835; // 72 per inch
const QColor kWhite = QColor::fromRgbF(1, 1, 1, 1);
const QColor kBlack = QColor::fromRgbF(0, 0, 0, 1);
const QColor kLightGrey = QColor::fromRgbF(0.847, 0.847, 0.847, 1);
const QColor kDarkGrey = QColor::fromRgbF(1.0 / 3, 1.0 / 3, 1.0 / 3, 1);

enum class Snap { R, H };

double edge(Snap snap, double minimum, double extent, double fraction) {
  return snap == Snap::R ? rEdge(minimum, extent, fraction) : hEdge(minimum, extent, fraction);
}

// A box in the lower-left frame: x and y edges snapped as asked.
QRectF snapped(const QRectF& box, Snap xs, double x1, double x2, Snap ys1, double y1, Snap ys2,
               double y2) {
  const double left = edge(xs, box.x(), box.width(), x1);
  const double right = edge(xs, box.x(), box.width(), x2);
  const double bottom = edge(ys1, box.y(), box.height(), y1);
  const double top = edge(ys2, box.y(), box.height(), y2);
  return QRectF(left, bottom, right - left, top - bottom);
}

QRectF snapped(const QRectF& box, Snap snap, double from, double to) {
  return snapped(box, snap, from, to, snap, from, snap, to);
}

// Painting in the lower-left frame of `frame`: y grows upward.
void flipToLowerLeft(QPainter& painter, const QRectF& frame) {
  painter.translate(0, 2 * frame.y() + frame.height());
  painter.scale(1, -1);
}

class Path {
public:
  explicit Path(const QRectF& box) : box_(box) {}
  Path& move(double x, double y) {
    path_.moveTo(point(x, y));
    return *this;
  }
  Path& line(double x, double y) {
    path_.lineTo(point(x, y));
    return *this;
  }
  Path& curve(double x, double y, double c1x, double c1y, double c2x, double c2y) {
    path_.cubicTo(point(c1x, c1y), point(c2x, c2y), point(x, y));
    return *this;
  }
  Path& close() {
    path_.closeSubpath();
    return *this;
  }
  const QPainterPath& path() const { return path_; }

private:
  QPointF point(double x, double y) const {
    return {box_.x() + x * box_.width(), box_.y() + y * box_.height()};
  }
  QRectF box_;
  QPainterPath path_;
};

void strokeLine(QPainter& p, const QRectF& box, double x1, double y1, double x2, double y2,
                const QColor& color) {
  p.setPen(QPen(color, 1));
  p.drawLine(QPointF(box.x() + x1 * box.width(), box.y() + y1 * box.height()),
             QPointF(box.x() + x2 * box.width(), box.y() + y2 * box.height()));
}

// A transparency layer over the frame, painted in the lower-left frame and composited
// with the mode.
template <typename Draw>
void layer(QPainter& painter, const QRectF& frame, QPainter::CompositionMode mode, Draw&& draw) {
  QImage image(painter.device()->width(), painter.device()->height(),
               QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    flipToLowerLeft(p, frame);
    draw(p);
  }
  painter.save();
  painter.resetTransform();
  painter.setCompositionMode(mode);
  painter.drawImage(QPointF(0, 0), image);
  painter.restore();
}

void drawBuilding(QPainter& p, const QRectF& g) {
  p.setClipPath([&] {
    QPainterPath oval;
    oval.addEllipse(snapped(g, Snap::H, 0.10606, 0.89394));
    return oval;
  }());
  p.setPen(Qt::NoPen);
  const auto windows = [&](double x) {
    p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    strokeLine(p, g, x, 0.37879, x, 0.34848, kDarkGrey);
    strokeLine(p, g, x, 0.30303, x, 0.27273, kDarkGrey);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setPen(Qt::NoPen);
  };
  p.fillPath(Path(g)
                 .move(0.18182, 0.15152)
                 .line(0.21212, 0.15152)
                 .line(0.27273, 0.15152)
                 .line(0.30303, 0.15152)
                 .line(0.30303, 0.42424)
                 .line(0.21212, 0.42424)
                 .curve(0.18182, 0.39394, 0.19539, 0.42424, 0.18182, 0.41068)
                 .line(0.18182, 0.15152)
                 .close()
                 .path(),
             kLightGrey);
  windows(0.24242);
  p.fillPath(Path(g)
                 .move(0.69697, 0.15152)
                 .line(0.72727, 0.15152)
                 .line(0.78788, 0.15152)
                 .line(0.81818, 0.15152)
                 .line(0.81818, 0.39394)
                 .curve(0.78788, 0.42424, 0.81818, 0.41068, 0.80461, 0.42424)
                 .line(0.69697, 0.42424)
                 .line(0.69697, 0.15152)
                 .close()
                 .path(),
             kLightGrey);
  windows(0.75758);

  QPainterPath tower;
  tower.addRoundedRect(snapped(g, Snap::R, 0.30303, 0.69697, Snap::H, 0.10606, Snap::H, 0.74242), 1,
                       1);
  p.fillPath(tower, kWhite);
  p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
  for (const double y : {0.66667, 0.54545, 0.42424, 0.30303})
    strokeLine(p, g, 0.37879, y, 0.62121, y, kBlack);
  QPainterPath door;
  door.addRoundedRect(snapped(g, Snap::R, 0.45455, 0.54545, Snap::H, 0.07576, Snap::R, 0.21212),
                      0.5, 0.5);
  p.fillPath(door, kBlack);
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.fillPath(Path(g)
                 .move(0.39394, 0.74242)
                 .line(0.42424, 0.74242)
                 .line(0.57576, 0.74242)
                 .line(0.60606, 0.74242)
                 .line(0.60606, 0.78788)
                 .curve(0.57576, 0.81818, 0.60606, 0.80461, 0.59249, 0.81818)
                 .line(0.42424, 0.81818)
                 .curve(0.39394, 0.78788, 0.40751, 0.81818, 0.39394, 0.80461)
                 .line(0.39394, 0.74242)
                 .close()
                 .path(),
             kWhite);
  strokeLine(p, g, 0.5, 0.87879, 0.5, 0.81818, kWhite);
}

QPainterPath peoplePath(const QRectF& g) {
  Path path(g);
  path.move(0.50022, 0.51073)
      .curve(0.58989, 0.60949, 0.54883, 0.51073, 0.58989, 0.55378)
      .curve(0.50022, 0.70537, 0.58989, 0.66387, 0.54861, 0.70537)
      .curve(0.41078, 0.60905, 0.45206, 0.70537, 0.41078, 0.6632)
      .curve(0.50022, 0.51073, 0.41078, 0.55378, 0.45184, 0.51073)
      .close();
  path.move(0.24343, 0.50562)
      .curve(0.32133, 0.59174, 0.2856, 0.50562, 0.32133, 0.54335)
      .curve(0.24343, 0.67519, 0.32133, 0.63923, 0.28538, 0.67519)
      .curve(0.16553, 0.59129, 0.2017, 0.67519, 0.16531, 0.63857)
      .curve(0.24343, 0.50562, 0.16553, 0.54335, 0.20126, 0.50562)
      .close();
  path.move(0.75635, 0.50562)
      .curve(0.83447, 0.59129, 0.79852, 0.50562, 0.83447, 0.54335)
      .curve(0.75635, 0.67519, 0.83447, 0.63857, 0.7983, 0.67519)
      .curve(0.67845, 0.59174, 0.71462, 0.67519, 0.67845, 0.63923)
      .curve(0.75635, 0.50562, 0.67845, 0.54335, 0.7144, 0.50562)
      .close();
  path.move(0.12114, 0.30432)
      .line(0.28738, 0.30432)
      .curve(0.33975, 0.44437, 0.26385, 0.33828, 0.28982, 0.4053)
      .curve(0.24343, 0.47189, 0.31534, 0.46035, 0.2836, 0.47189)
      .curve(0.08008, 0.3385, 0.14422, 0.47189, 0.08008, 0.39887)
      .curve(0.12114, 0.30432, 0.08008, 0.31675, 0.09118, 0.30432)
      .close();
  path.move(0.87886, 0.30432)
      .curve(0.91992, 0.3385, 0.90882, 0.30432, 0.91992, 0.31675)
      .curve(0.75657, 0.47189, 0.91992, 0.39887, 0.85578, 0.47189)
      .curve(0.66025, 0.44437, 0.7164, 0.47189, 0.68466, 0.46035)
      .curve(0.7124, 0.30432, 0.71018, 0.4053, 0.73615, 0.33828)
      .line(0.87886, 0.30432)
      .close();
  path.move(0.36173, 0.30432)
      .line(0.63849, 0.30432)
      .curve(0.68777, 0.33561, 0.67512, 0.30432, 0.68777, 0.31542)
      .curve(0.50022, 0.47144, 0.68777, 0.39287, 0.61519, 0.47144)
      .curve(0.31268, 0.33561, 0.38503, 0.47144, 0.31268, 0.39287)
      .curve(0.36173, 0.30432, 0.31268, 0.31542, 0.32533, 0.30432)
      .close();
  QPainterPath result = path.path();
  result.setFillRule(Qt::WindingFill);
  return result;
}

QPainterPath personPath(const QRectF& g) {
  Path path(g);
  path.move(0.5, 0.51287)
      .curve(0.60733, 0.63139, 0.55833, 0.51287, 0.60733, 0.56454)
      .curve(0.5, 0.74645, 0.60733, 0.69664, 0.55779, 0.74645)
      .curve(0.39267, 0.63086, 0.44221, 0.74645, 0.3924, 0.69585)
      .curve(0.5, 0.51287, 0.39267, 0.56454, 0.44194, 0.51287)
      .close();
  path.move(0.32262, 0.26518)
      .line(0.67711, 0.26518)
      .curve(0.72505, 0.30273, 0.70694, 0.26518, 0.72505, 0.2793)
      .curve(0.5, 0.46573, 0.72505, 0.37145, 0.63796, 0.46573)
      .curve(0.27495, 0.30273, 0.36177, 0.46573, 0.27495, 0.37145)
      .curve(0.32262, 0.26518, 0.27495, 0.2793, 0.29279, 0.26518)
      .close();
  return path.path();
}

QFont initialsFont(double size) {
  QFont font(QStringLiteral("SFProRounded-Medium"));
  font.setPointSizeF(size);
  if (QFontInfo(font).family().compare(QLatin1String("SF Pro Rounded"), Qt::CaseInsensitive) != 0 &&
      !QFontDatabase::families().contains(QStringLiteral("SFProRounded-Medium")))
    return fonts::systemFont(size, fonts::SystemFontWeight::medium);
  return font;
}

// The initials, centred on the disc's middle line (capital letters centred).
void drawInitials(QPainter& painter, const QRectF& frame, const QRectF& g, const Options& o) {
  if (o.abbreviation.isEmpty()) return;
  const QRectF t = snapped(g, Snap::R, 0.06061, 0.93939, Snap::H, 0.25758, Snap::H, 0.71212);
  const QFont font = initialsFont(initialsFontSize(frame));
  const QFontMetricsF metrics(font, painter.device());
  const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
  const double h =
      metrics.boundingRect(QRectF(0, 0, t.width(), 1e6), flags, o.abbreviation).height();
  const double offset = metrics.ascent() - 0.5 * metrics.capHeight();
  const double y = offset + g.center().y() - h; // the text box's lower edge, y upward
  // Text is laid out top-down: draw it in the painter's own frame.
  const auto toDevice = [&](double upY) { return 2 * frame.y() + frame.height() - upY; };
  painter.save();
  painter.resetTransform();
  painter.setClipRect(QRectF(t.x(), toDevice(t.y() + t.height()), t.width(), t.height()));
  painter.setFont(font);
  painter.setPen(o.textColor);
  painter.drawText(QRectF(t.x(), toDevice(y + h), t.width(), h), flags, o.abbreviation);
  painter.restore();
}

void drawPlaceholder(QPainter& painter, const QRectF& frame, const Options& o) {
  const QRectF g(frame.x() + 0.5, frame.y() + 0.5, frame.width() - 1, frame.height() - 1);
  QPainterPath disc;
  disc.addEllipse(discOval(frame));

  painter.save();
  flipToLowerLeft(painter, frame);
  painter.setClipPath(disc);
  painter.fillRect(snapped(g, Snap::H, -0.01515, 1.01515), o.bgColor);
  painter.restore();

  drawInitials(painter, frame, g, o);

  if (o.isCompany) {
    painter.save();
    QTransform up;
    up.translate(0, 2 * frame.y() + frame.height());
    up.scale(1, -1);
    painter.setClipPath(up.map(disc));
    layer(painter, frame, QPainter::CompositionMode_Overlay,
          [&](QPainter& p) { drawBuilding(p, g); });
    painter.restore();
  }
  if (o.isPersonGroup) {
    painter.save();
    flipToLowerLeft(painter, frame);
    painter.setClipPath(disc);
    painter.setCompositionMode(QPainter::CompositionMode_Overlay);
    painter.fillPath(peoplePath(g), kWhite);
    painter.restore();
  }

  painter.save();
  flipToLowerLeft(painter, frame);
  QPainterPath ringClip;
  ringClip.addEllipse(snapped(g, Snap::R, 0, 1));
  painter.setClipPath(ringClip);
  painter.setPen(QPen(o.ringColor, o.ringSize));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(ringOval(frame));
  painter.restore();

  if (o.isNewContact) {
    painter.save();
    flipToLowerLeft(painter, frame);
    painter.setCompositionMode(QPainter::CompositionMode_Overlay);
    painter.fillPath(personPath(g), kWhite);
    painter.restore();
  }
}

// The photo scaled to cover the frame, centred.
QRectF aspectFill(const QSizeF& photo, const QRectF& frame) {
  if (!std::isfinite(photo.width()) || !std::isfinite(photo.height()) || photo.width() <= 0 ||
      photo.height() <= 0 || !(frame.width() > 0) || !(frame.height() > 0))
    return {};
  const double a = photo.width() / photo.height();
  if (frame.width() / a > frame.height()) {
    const double h = frame.width() / a;
    return QRectF(frame.x(), frame.y() + (frame.height() - h) * 0.5, frame.width(), h);
  }
  const double w = a * frame.height();
  return QRectF(frame.x() + (frame.width() - w) * 0.5, frame.y(), w, frame.height());
}

void drawPhoto(QPainter& painter, const QRectF& frame, const Options& o) {
  painter.save();
  QPainterPath circle;
  // Symmetric R edges over the whole frame: the same in either vertical direction.
  circle.addEllipse(snapped(frame, Snap::R, 0, 1));
  painter.setClipPath(circle);
  painter.fillRect(snapped(frame, Snap::R, 0, 1), o.bgColor);
  const QRectF target = aspectFill(QSizeF(o.photo.size()), frame);
  if (!target.isEmpty() && !o.photo.isNull()) {
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(target, o.photo);
  }
  painter.restore();
}

} // namespace

double rEdge(double minimum, double extent, double fraction) {
  return minimum + std::floor(extent * fraction + 0.5);
}

double hEdge(double minimum, double extent, double fraction) {
  return minimum + std::floor(extent * fraction) + 0.5;
}

QRectF discOval(const QRectF& frame) {
  const QRectF g(frame.x() + 0.5, frame.y() + 0.5, frame.width() - 1, frame.height() - 1);
  return snapped(g, Snap::R, 0.09091, 0.90909);
}

QRectF ringOval(const QRectF& frame) {
  const QRectF g(frame.x() + 0.5, frame.y() + 0.5, frame.width() - 1, frame.height() - 1);
  return snapped(g, Snap::H, 0.01515, 0.98485);
}

double initialsFontSize(const QRectF& frame) {
  return 14.0 * std::max(std::min(frame.width(), frame.height()) / 34.0, 0.1);
}

void drawContactPhoto(QPainter& painter, const QRectF& frame, const Options& options) {
  // Drawn into an image of its own, where the picture's frame starts at the origin and the
  // painter has no transform, then placed in the frame.
  const QSize size(static_cast<int>(std::ceil(frame.width())),
                   static_cast<int>(std::ceil(frame.height())));
  if (size.isEmpty()) return;
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  // 72 dots per inch: a point is a pixel, as the drawing's sizes assume.
  image.setDotsPerMeterX(kPointsPerMeter);
  image.setDotsPerMeterY(kPointsPerMeter);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF local(0, 0, frame.width(), frame.height());
    if (options.showRinged) {
      drawPlaceholder(p, local, options);
    } else {
      drawPhoto(p, local, options);
    }
  }
  painter.drawImage(frame.topLeft(), image);
}

QImage imageOfContactPhoto(const QSize& imageSize, const Options& options) {
  QImage image(imageSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    drawContactPhoto(painter, QRectF(0, 0, imageSize.width(), imageSize.height()), options);
  }
  return image;
}

} // namespace zentact::ContactPhotoStyleKit
