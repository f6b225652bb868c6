#include "VantoCoreUI/Drawing/ColorDrawing.h"

#include "Kitwork/NSImage+Tint.h"
#include "ui/view/ViewHost.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace zentact {
namespace {

using Drawing = std::function<void(QPainter&, const QRectF& imageRect, const QColor& color)>;

// An image drawn by the handler in y-up image coordinates, at whatever scale is needed.
std::shared_ptr<ui::Image> drawnImage(const ui::Color& color, const QSizeF& size, Drawing draw) {
  return ui::Image::withSize(size, false, [color, size, draw](const QRectF&) {
    QPainter* painter = ui::currentPainter();
    if (!painter) return false;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    draw(*painter, QRectF(QPointF(0, 0), size), color.cgColor());
    painter->restore();
    return true;
  });
}

QPen pen(const QColor& color, double width, Qt::PenJoinStyle join = Qt::MiterJoin) {
  QPen p(color, width);
  p.setJoinStyle(join);
  p.setCapStyle(Qt::FlatCap);
  return p;
}

// A rounded rectangle whose radii are limited to half the sides, as the platform's
// rounded-rectangle path limits them.
QPainterPath roundedRect(const QRectF& rect, double radius) {
  const double r = std::min({radius, rect.width() / 2, rect.height() / 2});
  QPainterPath path;
  path.addRoundedRect(rect, r, r);
  return path;
}

QColor blend(const QColor& color, const QColor& other, double fraction) {
  const auto mix = [fraction](double a, double b) { return (1 - fraction) * a + fraction * b; };
  return QColor::fromRgbF(
      float(mix(color.redF(), other.redF())), float(mix(color.greenF(), other.greenF())),
      float(mix(color.blueF(), other.blueF())), float(mix(color.alphaF(), other.alphaF())));
}

void drawCheckbox(QPainter& painter, const QRectF& imageRect, const QColor& color, double boxInset,
                  int state, int centerShape) {
  const CheckboxGeometry g = checkboxGeometry(imageRect.size(), boxInset);
  const QRectF& r = g.box;
  if (state == -1) {
    painter.fillRect(r.adjusted(1, (r.height() - 2) / 2, -1, -(r.height() - 2) / 2), color);
  } else if (state == 1) {
    QPainterPath check;
    check.moveTo(r.x() + 0.06 * r.width(), r.y() + 0.4 * r.height());
    check.lineTo(r.x() + 0.46 * r.width(), r.y() + 0.18 * r.height());
    check.lineTo(r.x() + 0.89 * r.width(), r.y() + 0.92 * r.height());
    painter.strokePath(check, pen(color, g.lineWidth));
  } else if (state == 0) {
    painter.strokePath(roundedRect(r, r.width() * 0.5), pen(color, g.lineWidth));
    if (centerShape == 1) {
      const QRectF q(r.x() + 4, r.y() + 3, r.width() - 7.5, r.height() - 6);
      QPainterPath chevron;
      chevron.moveTo(q.x(), q.bottom());
      chevron.lineTo(q.right(), q.y() + q.height() / 2);
      chevron.lineTo(q.x(), q.y());
      painter.strokePath(chevron, pen(color, 1));
    }
  }
}

// An arc of the circle around the centre from one angle to another (degrees, counter-
// clockwise in y-up coordinates), joined to the current point by a line.
void arc(QPainterPath& path, const QPointF& center, double radius, double from, double to) {
  const QRectF circle(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius);
  // Qt measures angles for y-down coordinates; mirrored, they run the other way.
  if (path.elementCount() == 0) path.arcMoveTo(circle, -from);
  path.arcTo(circle, -from, -(to - from));
}

} // namespace

CheckboxGeometry checkboxGeometry(const QSizeF& size, double boxInset) {
  CheckboxGeometry g;
  g.box = QRectF(QPointF(0, 0), size).adjusted(boxInset, boxInset, -boxInset, -boxInset);
  g.lineWidth = std::clamp(g.box.width() * 0.3333, 1.0, 2.0);
  return g;
}

std::shared_ptr<ui::Image> swatchOfSize(const ui::Color& color, const QSizeF& size, bool filled,
                                        bool circular) {
  return drawnImage(color, size, [=](QPainter& painter, const QRectF& rect, const QColor& c) {
    const double inset = filled ? 1.0 : 2.5;
    const QPainterPath shape = roundedRect(rect.adjusted(inset, inset, -inset, -inset),
                                           rect.width() * (circular ? 0.5 : 0.3));
    if (filled)
      painter.fillPath(shape, c);
    else
      painter.strokePath(shape, pen(c, 3.5));
  });
}

std::shared_ptr<ui::Image> circleOfSize(const ui::Color& color, const QSizeF& size,
                                        const QSizeF& inset) {
  return drawnImage(color, size, [=](QPainter& painter, const QRectF& rect, const QColor& c) {
    QPainterPath ellipse;
    ellipse.addEllipse(
        rect.adjusted(inset.width(), inset.height(), -inset.width(), -inset.height()));
    painter.fillPath(ellipse, c);
  });
}

std::shared_ptr<ui::Image> pillOfSize(const ui::Color& color, const QSizeF& size,
                                      const QSizeF& inset) {
  return circleOfSize(color, size, inset);
}

std::shared_ptr<ui::Image> checkboxOfSize(const ui::Color& color, const QSizeF& size, double,
                                          int state, int centerShape) {
  return drawnImage(color, size, [=](QPainter& painter, const QRectF& rect, const QColor& c) {
    drawCheckbox(painter, rect, c, state == 0 ? 1 : 0, state, centerShape);
  });
}

std::shared_ptr<ui::Image> roundedCheckboxOfSize(const ui::Color& color, const QSizeF& size,
                                                 double inset, int state, int centerShape) {
  const double boxInset = std::trunc(inset + 1);
  return drawnImage(color, size, [=](QPainter& painter, const QRectF& rect, const QColor& c) {
    drawCheckbox(painter, rect, c, boxInset, state, centerShape);
  });
}

ui::Color inactiveHighlightColor(const ui::Color& color, bool flag) {
  return blend(color.cgColor(), QColor(255, 255, 255), flag ? 0.33 : 0.7);
}

ui::Color lightBackgroundColor(const ui::Color& color, double fraction) {
  return blend(color.cgColor(), QColor::fromRgbF(1, 1, 1, 0.9f), fraction);
}

ui::Color darkBackgroundColor(const ui::Color& color, double fraction) {
  return blend(color.cgColor(), QColor::fromRgbF(0, 0, 0, 0.9f), fraction);
}

std::shared_ptr<ui::Image> imageColorized(const ui::Image& image,
                                          const std::optional<ui::Color>& color,
                                          const QString& name, bool forPrinting) {
  if (!color) return image.copy();
  return ImageTintCache::shared().tintedImage(
      image, name, *color,
      forPrinting ? QPainter::CompositionMode_SourceIn : QPainter::CompositionMode_SourceAtop);
}

std::optional<ui::Color> grayIfYes(std::optional<bool> value) {
  if (!value) return std::nullopt;
  return *value ? ui::Color::tertiaryLabelColor() : ui::Color::labelColor();
}

std::optional<ui::Color> grayIfNo(std::optional<bool> value) {
  if (!value) return std::nullopt;
  return *value ? ui::Color::labelColor() : ui::Color::tertiaryLabelColor();
}

std::optional<ui::Color> grayIfNoBlueIfYes(std::optional<bool> value) {
  if (!value) return std::nullopt;
  if (*value) return ui::Color(QColor(0, 0, 255));
  // The text colour of a disabled control.
  return ui::Color::dynamic(QColor::fromRgbF(0, 0, 0, 0.25f), QColor::fromRgbF(1, 1, 1, 0.25f));
}

void GradientColor::setPatternColorForHeight(double height) {
  const int side = std::max(1, int(std::ceil(height)));
  if (!patternImage_.isNull() && patternImage_.height() == side) return;
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QLinearGradient gradient(0, 0, 0, side); // image rows run top down: first colour on top
  const std::size_t n = colors_.size();
  for (std::size_t i = 0; i < n; ++i)
    gradient.setColorAt(n == 1 ? 0 : double(i) / double(n - 1), colors_[i]);
  if (n == 1) gradient.setColorAt(1, colors_[0]);
  QPainter(&image).fillRect(image.rect(), gradient);
  patternImage_ = image;
  patternColor_ = QBrush(patternImage_);
}

QBrush GradientColor::brushForRect(const QRectF& rect, bool viewIsFlipped,
                                   double viewBoundsHeight) {
  setPatternColorForHeight(rect.height());
  // The pattern starts at the rectangle's top edge in the painter's top-down rows.
  const double top = viewIsFlipped ? rect.y() : viewBoundsHeight - (rect.y() + rect.height());
  QBrush brush = patternColor_;
  brush.setTransform(QTransform::fromTranslate(rect.x(), top));
  return brush;
}

QPainterPath bottomRightRoundedPath(const QRectF& b, double r) {
  const QRectF inner = b.adjusted(r, r, -r, -r);
  QPainterPath path;
  path.moveTo(b.x(), b.y());
  arc(path, QPointF(inner.right(), inner.y()), r, 270, 360);
  path.lineTo(b.right(), b.bottom());
  path.lineTo(b.x(), b.bottom());
  path.closeSubpath();
  return path;
}

QPainterPath topRightRoundedPath(const QRectF& b, double r) {
  const QRectF inner = b.adjusted(r, r, -r, -r);
  QPainterPath path;
  path.moveTo(b.x(), b.y());
  path.lineTo(b.right(), b.y());
  arc(path, QPointF(inner.right(), inner.bottom()), r, 0, 90);
  path.lineTo(b.x(), b.bottom());
  path.closeSubpath();
  return path;
}

QPainterPath bottomRoundedPath(const QRectF& b, double r) {
  const QRectF inner = b.adjusted(r, r, -r, -r);
  QPainterPath path;
  arc(path, QPointF(inner.x(), inner.y()), r, 180, 270);
  arc(path, QPointF(inner.right(), inner.y()), r, 270, 360);
  path.lineTo(b.right(), b.bottom());
  path.lineTo(b.x(), b.bottom());
  path.closeSubpath();
  return path;
}

std::optional<QPainterPath> quartzPath(const QPainterPath& path) {
  if (path.elementCount() == 0) return std::nullopt;
  QPainterPath copy = path;
  // QPainterPath keeps a close as a line back to the subpath's start, so a path whose
  // last point is its subpath's first is closed already.
  int start = 0;
  for (int i = 0; i < path.elementCount(); ++i)
    if (path.elementAt(i).isMoveTo()) start = i;
  const QPointF first = path.elementAt(start);
  const QPointF last = path.elementAt(path.elementCount() - 1);
  if (path.elementCount() - 1 > start && first != last) copy.closeSubpath();
  return copy;
}

} // namespace zentact
