#include "Fundex/CALayer/SpecialLayers.h"

#include "Fundex/CALayer/Upright.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>

namespace zentact {

void GradientLayer::setColors(std::optional<std::vector<QColor>> colors) {
  colors_ = std::move(colors);
  changed();
}

void GradientLayer::setLocations(std::optional<std::vector<double>> locations) {
  locations_ = std::move(locations);
  changed();
}

void GradientLayer::setStartPoint(const QPointF& point) {
  startPoint_ = point;
  changed();
}

void GradientLayer::setEndPoint(const QPointF& point) {
  endPoint_ = point;
  changed();
}

void GradientLayer::setType(Type type) {
  type_ = type;
  changed();
}

void GradientLayer::drawInContext(QPainter& painter) {
  if (!drawsContent()) return;
  const QRectF b = bounds();
  auto at = [&](const QPointF& unit) {
    return QPointF(b.x() + unit.x() * b.width(), b.y() + unit.y() * b.height());
  };
  QGradientStops stops;
  const auto& colors = *colors_;
  const std::size_t n = colors.size();
  for (std::size_t i = 0; i < n; ++i) {
    const double position = locations_ && locations_->size() == n ? (*locations_)[i]
                            : n == 1                              ? 0.0
                                                                  : double(i) / double(n - 1);
    stops.append({std::clamp(position, 0.0, 1.0), colors[i]});
  }
  if (type_ == Type::radial) {
    const QPointF c = at(startPoint_), e = at(endPoint_);
    QRadialGradient g(c, std::hypot(e.x() - c.x(), e.y() - c.y()));
    g.setStops(stops);
    painter.fillRect(b, g);
  } else {
    QLinearGradient g(at(startPoint_), at(endPoint_));
    g.setStops(stops);
    painter.fillRect(b, g);
  }
}

void ShapeLayer::setPath(const QPainterPath& path) {
  path_ = path;
  changed();
}

void ShapeLayer::setFillColor(std::optional<QColor> color) {
  fillColor_ = color;
  changed();
}

void ShapeLayer::setStrokeColor(std::optional<QColor> color) {
  strokeColor_ = color;
  changed();
}

void ShapeLayer::setLineWidth(double width) {
  lineWidth_ = width;
  changed();
}

void ShapeLayer::setStrokeRange(double start, double end) {
  strokeStart_ = std::clamp(start, 0.0, 1.0);
  strokeEnd_ = std::clamp(end, strokeStart_, 1.0);
  changed();
}

void ShapeLayer::setLineDashPattern(std::vector<double> pattern) {
  dashPattern_ = std::move(pattern);
  changed();
}

void ShapeLayer::setLineDashPhase(double phase) {
  setValueForKey(QStringLiteral("lineDashPhase"), phase);
}

LayerValue ShapeLayer::customValue(const QString& key) const {
  if (key == QLatin1String("lineDashPhase")) return dashPhase_;
  if (key == QLatin1String("lineWidth")) return lineWidth_;
  if (key == QLatin1String("strokeStart")) return strokeStart_;
  if (key == QLatin1String("strokeEnd")) return strokeEnd_;
  return std::monostate();
}

bool ShapeLayer::setCustomValue(const QString& key, const LayerValue& value) {
  const double* v = std::get_if<double>(&value);
  if (!v) return false;
  if (key == QLatin1String("lineDashPhase"))
    dashPhase_ = *v;
  else if (key == QLatin1String("lineWidth"))
    lineWidth_ = *v;
  else if (key == QLatin1String("strokeStart"))
    strokeStart_ = std::clamp(*v, 0.0, 1.0);
  else if (key == QLatin1String("strokeEnd"))
    strokeEnd_ = std::clamp(*v, 0.0, 1.0);
  else
    return false;
  return true;
}

void ShapeLayer::drawInContext(QPainter& painter) {
  // What running animations show now.
  const double now = currentMediaTime();
  const auto shown = [&](const char* key, double model) {
    const LayerValue v = presentedValue(QLatin1String(key), now);
    const double* d = std::get_if<double>(&v);
    return d ? *d : model;
  };
  const double lineWidth = shown("lineWidth", lineWidth_);
  const double strokeStart = shown("strokeStart", strokeStart_);
  const double strokeEnd = shown("strokeEnd", strokeEnd_);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  if (fillColor_) painter.fillPath(path_, *fillColor_);
  if (strokeColor_ && lineWidth > 0 && strokeEnd > strokeStart) {
    QPen pen(*strokeColor_, lineWidth);
    if (!dashPattern_.empty()) {
      // Qt counts dashes in pen widths.
      QList<qreal> dashes;
      for (double d : dashPattern_) dashes.append(d / lineWidth);
      if (dashes.size() % 2) dashes.append(dashes);
      pen.setDashPattern(dashes);
      pen.setDashOffset(shown("lineDashPhase", dashPhase_) / lineWidth);
    }
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    if (strokeStart == 0 && strokeEnd == 1) {
      painter.drawPath(path_);
    } else {
      // The stroked part, sampled along the path's length.
      QPainterPath part;
      const int steps = 200;
      const double from = strokeStart, to = strokeEnd;
      part.moveTo(path_.pointAtPercent(from));
      for (int i = 1; i <= steps; ++i)
        part.lineTo(path_.pointAtPercent(from + (to - from) * i / steps));
      painter.drawPath(part);
    }
  }
  painter.restore();
}

void TextLayer::setString(const QString& string) {
  string_ = string;
  changed();
}

void TextLayer::setFont(const QFont& font) {
  font_ = font;
  changed();
}

void TextLayer::setFontSize(double size) {
  fontSize_ = size;
  changed();
}

void TextLayer::setForegroundColor(const QColor& color) {
  foregroundColor_ = color;
  changed();
}

void TextLayer::setAlignmentMode(Alignment alignment) {
  alignment_ = alignment;
  changed();
}

void TextLayer::setWrapped(bool wrapped) {
  wrapped_ = wrapped;
  changed();
}

void TextLayer::setTruncationMode(Truncation truncation) {
  truncation_ = truncation;
  changed();
}

void TextLayer::drawInContext(QPainter& painter) {
  const QRectF b = bounds();
  painter.save();
  // Text runs top-down: in a y-up space the layer's top is its maximum y.
  makeUpright(painter, b);
  QFont font = font_;
  font.setPointSizeF(fontSize_);
  painter.setFont(font);
  painter.setPen(foregroundColor_);
  int flags = Qt::AlignTop;
  switch (alignment_) {
    case Alignment::natural:
    case Alignment::left:
      flags |= Qt::AlignLeft;
      break;
    case Alignment::right:
      flags |= Qt::AlignRight;
      break;
    case Alignment::center:
      flags |= Qt::AlignHCenter;
      break;
    case Alignment::justified:
      flags |= Qt::AlignJustify;
      break;
  }
  QString text = string_;
  if (wrapped_) {
    flags |= Qt::TextWordWrap;
  } else if (truncation_ != Truncation::none) {
    const Qt::TextElideMode mode = truncation_ == Truncation::start    ? Qt::ElideLeft
                                   : truncation_ == Truncation::middle ? Qt::ElideMiddle
                                                                       : Qt::ElideRight;
    text = painter.fontMetrics().elidedText(text, mode, static_cast<int>(b.width()));
  }
  painter.drawText(b, flags, text);
  painter.restore();
}

void DrawingLayer::setBlock(Block block) {
  block_ = std::move(block);
  setNeedsDisplay();
}

void DrawingLayer::drawInContext(QPainter& painter) {
  if (block_) block_(painter, bounds());
}

} // namespace zentact
