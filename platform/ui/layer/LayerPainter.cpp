#include "ui/layer/LayerPainter.h"

#include "Fundex/CALayer/Layer.h"
#include "Fundex/CALayer/Upright.h"

#include <QHash>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ui {

using zentact::Layer;
using zentact::LayerState;

namespace {

// The corner's radius when the layer rounds it, else 0.
double cornerRadiusFor(const LayerState& s, unsigned corner, const QRectF& rect) {
  if (!(s.maskedCorners & corner)) return 0;
  return std::clamp(s.cornerRadius, 0.0, std::min(rect.width(), rect.height()) / 2);
}

// One rounded corner from the end of one edge to the start of the next. Continuous
// corners start earlier and bend more gently than a circular arc.
void addCorner(QPainterPath& path, const QPointF& corner, const QPointF& from, const QPointF& to,
               bool continuous) {
  if (from == corner) {
    path.lineTo(corner);
    return;
  }
  const double k = continuous ? 0.64 : 0.5523;
  const QPointF c1 = from + (corner - from) * k;
  const QPointF c2 = to + (corner - to) * k;
  path.lineTo(from);
  path.cubicTo(c1, c2, to);
}

QImage blurredAlpha(const QImage& source, int radius) {
  QImage img = source.convertToFormat(QImage::Format_Alpha8);
  if (radius <= 0) return img;
  const int w = img.width(), h = img.height();
  std::vector<int> line(static_cast<std::size_t>(std::max(w, h)));
  // Three box passes each way come close to a Gaussian.
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < h; ++y) {
      uchar* row = img.scanLine(y);
      for (int x = 0; x < w; ++x) line[x] = row[x];
      int sum = 0;
      for (int x = -radius; x <= radius; ++x) sum += (x >= 0 && x < w) ? line[x] : 0;
      for (int x = 0; x < w; ++x) {
        row[x] = static_cast<uchar>(sum / (2 * radius + 1));
        const int out = x - radius, in = x + radius + 1;
        if (out >= 0) sum -= line[out];
        if (in < w) sum += line[in];
      }
    }
    for (int x = 0; x < w; ++x) {
      for (int y = 0; y < h; ++y) line[y] = img.scanLine(y)[x];
      int sum = 0;
      for (int y = -radius; y <= radius; ++y) sum += (y >= 0 && y < h) ? line[y] : 0;
      for (int y = 0; y < h; ++y) {
        img.scanLine(y)[x] = static_cast<uchar>(sum / (2 * radius + 1));
        const int out = y - radius, in = y + radius + 1;
        if (out >= 0) sum -= line[out];
        if (in < h) sum += line[in];
      }
    }
  }
  return img;
}

QHash<QString, QImage>& shadowCache() {
  static QHash<QString, QImage> cache;
  return cache;
}

// Device pixels per painter unit, from the painter's transform and device.
double deviceScale(const QPainter& painter) {
  const QTransform& t = painter.deviceTransform();
  return std::max(0.01, std::sqrt(std::abs(t.determinant())));
}

// A key for the shape of a shadow path, from its elements.
QString pathKey(const QPainterPath& path) {
  QString key;
  for (int i = 0; i < path.elementCount(); ++i) {
    const auto e = path.elementAt(i);
    key += QStringLiteral("%1,%2,%3;").arg(int(e.type)).arg(e.x).arg(e.y);
  }
  return key;
}

// The shadow follows the shadow path when there is one, else the rounded bounds of a
// layer with a background.
void paintShadow(QPainter& painter, const LayerState& s, const QRectF& rect,
                 const std::optional<QPainterPath>& shadowPath) {
  if (s.shadowOpacity <= 0 || !s.shadowColor || !s.shadowColor->isValid()) return;
  if (!shadowPath && (!s.backgroundColor || s.backgroundColor->alpha() == 0)) return;
  const QPainterPath shapePath = shadowPath ? *shadowPath : layerOutline(s, rect);
  const QRectF area = shapePath.boundingRect();
  const double scale = deviceScale(painter);
  const double blur = std::max(0.0, s.shadowRadius);
  const int pad = static_cast<int>(std::ceil(blur * 2 * scale)) + 1;
  const QSize pixels(static_cast<int>(std::ceil(area.width() * scale)) + 2 * pad,
                     static_cast<int>(std::ceil(area.height() * scale)) + 2 * pad);
  if (area.isEmpty() || pixels.width() > 8192 || pixels.height() > 8192) return;
  QColor color = *s.shadowColor;
  color.setAlphaF(static_cast<float>(color.alphaF() * s.shadowOpacity));
  // The shape image is top-down (minimum y first); a y-up space shows it mirrored.
  const bool yUp = zentact::paintsYUp(painter);
  const QString shapeKey = shadowPath ? pathKey(*shadowPath)
                                      : QStringLiteral("%1x%2/%3/%4/%5")
                                            .arg(area.width())
                                            .arg(area.height())
                                            .arg(s.cornerRadius)
                                            .arg(s.maskedCorners)
                                            .arg(int(s.cornerCurve));
  const QString key = QStringLiteral("%1/%2/%3/%4/%5")
                          .arg(shapeKey)
                          .arg(blur)
                          .arg(scale)
                          .arg(color.rgba())
                          .arg(yUp);
  auto& cache = shadowCache();
  auto it = cache.find(key);
  if (it == cache.end()) {
    QImage shape(pixels, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
      QPainter p(&shape);
      p.setRenderHint(QPainter::Antialiasing);
      p.translate(pad, pad);
      p.scale(scale, scale);
      p.translate(-area.topLeft());
      p.fillPath(shapePath, Qt::black);
    }
    const QImage alpha = blurredAlpha(shape, static_cast<int>(std::round(blur * scale / 2)));
    QImage tinted(pixels, QImage::Format_ARGB32_Premultiplied);
    tinted.fill(color);
    {
      QPainter p(&tinted);
      p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
      p.drawImage(0, 0, alpha);
    }
    if (cache.size() > 512) cache.clear();
    it = cache.insert(key, yUp ? tinted.mirrored(false, true) : tinted);
  }
  const QRectF target = area.translated(s.shadowOffset.width(), s.shadowOffset.height());
  const QRectF onDevice = painter.transform().mapRect(target);
  painter.save();
  painter.resetTransform();
  painter.drawImage(onDevice.adjusted(-pad, -pad, pad, pad), *it);
  painter.restore();
}

// The shadow of what a layer without background draws: its content's alpha, blurred
// offscreen on every paint (the content may change, so nothing is kept).
void paintContentShadow(QPainter& painter, const LayerState& s, const QRectF& rect,
                        const std::function<void(QPainter&)>& body) {
  const double scale = deviceScale(painter);
  const int pad = static_cast<int>(std::ceil(std::max(0.0, s.shadowRadius) * 2 * scale)) + 1;
  const QRect pixels =
      painter.transform().mapRect(rect).toAlignedRect().adjusted(-pad, -pad, pad, pad);
  if (pixels.isEmpty() || pixels.width() > 8192 || pixels.height() > 8192) return;
  QImage content(pixels.size(), QImage::Format_ARGB32_Premultiplied);
  content.fill(Qt::transparent);
  {
    QPainter p(&content);
    p.setRenderHints(painter.renderHints());
    p.setTransform(painter.transform() * QTransform::fromTranslate(-pixels.x(), -pixels.y()));
    body(p);
  }
  QColor color = *s.shadowColor;
  color.setAlphaF(static_cast<float>(color.alphaF() * s.shadowOpacity));
  const QImage alpha = blurredAlpha(
      content, static_cast<int>(std::round(std::max(0.0, s.shadowRadius) * scale / 2)));
  QImage tinted(pixels.size(), QImage::Format_ARGB32_Premultiplied);
  tinted.fill(color);
  {
    QPainter p(&tinted);
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, alpha);
  }
  // The offset in device pixels (its direction follows the space: y up or down).
  const QPointF offset =
      painter.transform().map(QPointF(s.shadowOffset.width(), s.shadowOffset.height())) -
      painter.transform().map(QPointF(0, 0));
  painter.save();
  painter.resetTransform();
  painter.drawImage(QPointF(pixels.topLeft()) + offset, tinted);
  painter.restore();
}

// Where the contents go in the bounds, by the layer's gravity; yUp tells which edge is
// the top.
QRectF contentsRect(const Layer& layer, const QRectF& rect, bool yUp) {
  const QImage& image = layer.contents();
  const QSizeF own = QSizeF(image.size()) / layer.contentsScale();
  const auto centred = [&](const QSizeF& size) {
    return QRectF(rect.center().x() - size.width() / 2, rect.center().y() - size.height() / 2,
                  size.width(), size.height());
  };
  const double topY = yUp ? rect.bottom() - own.height() : rect.top();
  const double bottomY = yUp ? rect.top() : rect.bottom() - own.height();
  switch (layer.contentsGravity()) {
    case zentact::ContentsGravity::resize:
      return rect;
    case zentact::ContentsGravity::resizeAspect:
      return centred(own.scaled(rect.size(), Qt::KeepAspectRatio));
    case zentact::ContentsGravity::resizeAspectFill:
      return centred(own.scaled(rect.size(), Qt::KeepAspectRatioByExpanding));
    case zentact::ContentsGravity::center:
      return centred(own);
    case zentact::ContentsGravity::top:
      return QRectF(QPointF(rect.center().x() - own.width() / 2, topY), own);
    case zentact::ContentsGravity::bottom:
      return QRectF(QPointF(rect.center().x() - own.width() / 2, bottomY), own);
    case zentact::ContentsGravity::left:
      return QRectF(QPointF(rect.left(), rect.center().y() - own.height() / 2), own);
    case zentact::ContentsGravity::right:
      return QRectF(QPointF(rect.right() - own.width(), rect.center().y() - own.height() / 2), own);
  }
  return rect;
}

void paintContents(QPainter& painter, Layer& layer, const QRectF& rect) {
  const QImage& image = layer.contents();
  if (!image.isNull()) {
    // Images are top-down; in a y-up space they are drawn flipped back.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF target = contentsRect(layer, rect, zentact::paintsYUp(painter));
    if (layer.contentsGravity() == zentact::ContentsGravity::resizeAspectFill)
      painter.setClipRect(rect, Qt::IntersectClip);
    zentact::makeUpright(painter, target);
    painter.drawImage(target, image);
    painter.restore();
  }
  if (layer.drawsContent()) {
    painter.save();
    layer.drawInContext(painter);
    painter.restore();
  }
}

void paintBorder(QPainter& painter, const LayerState& s, const QRectF& rect) {
  if (s.borderWidth <= 0 || !s.borderColor || s.borderColor->alpha() == 0) return;
  // The border lies inside the bounds.
  const double inset = s.borderWidth / 2;
  LayerState inner = s;
  inner.cornerRadius = std::max(0.0, s.cornerRadius - inset);
  const QRectF r = rect.adjusted(inset, inset, -inset, -inset);
  QPen pen(*s.borderColor, s.borderWidth);
  pen.setJoinStyle(Qt::MiterJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  if (s.cornerRadius > 0)
    painter.drawPath(layerOutline(inner, r));
  else
    painter.drawRect(r);
}

void withMask(QPainter& painter, Layer& layer, const QRectF& rect, double mediaTime,
              const std::function<void(QPainter&)>& draw) {
  Layer* mask = layer.mask();
  if (!mask) {
    draw(painter);
    return;
  }
  // Offscreen in device pixels over the layer's rectangle (and a margin for content
  // outside it, which the mask cuts anyway).
  const QRectF device = painter.transform().mapRect(rect);
  const QRect pixels = device.toAlignedRect();
  if (pixels.isEmpty()) return;
  QImage content(pixels.size(), QImage::Format_ARGB32_Premultiplied);
  content.fill(Qt::transparent);
  QImage alpha(pixels.size(), QImage::Format_ARGB32_Premultiplied);
  alpha.fill(Qt::transparent);
  const QTransform toImage =
      painter.transform() * QTransform::fromTranslate(-pixels.x(), -pixels.y());
  {
    QPainter p(&content);
    p.setRenderHints(painter.renderHints());
    p.setTransform(toImage);
    draw(p);
  }
  {
    QPainter p(&alpha);
    p.setRenderHints(painter.renderHints());
    p.setTransform(toImage);
    paintLayer(p, *mask, mediaTime);
  }
  {
    QPainter p(&content);
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, alpha);
  }
  painter.save();
  painter.resetTransform();
  painter.drawImage(pixels.topLeft(), content);
  painter.restore();
}

} // namespace

QPainterPath layerOutline(const LayerState& s, const QRectF& rect) {
  QPainterPath path;
  if (s.cornerRadius <= 0) {
    path.addRect(rect);
    return path;
  }
  const bool continuous = s.cornerCurve == zentact::CornerCurve::continuous;
  const double grow = continuous ? 1.28 : 1.0;
  auto r = [&](unsigned corner) {
    return std::min(cornerRadiusFor(s, corner, rect) * grow,
                    std::min(rect.width(), rect.height()) / 2);
  };
  // rect's top in a y-up space is minY: corners are named by coordinates, not looks.
  const double x0 = rect.left(), x1 = rect.right(), y0 = rect.top(), y1 = rect.bottom();
  const double a = r(zentact::kMinXMinYCorner), b = r(zentact::kMaxXMinYCorner),
               c = r(zentact::kMaxXMaxYCorner), d = r(zentact::kMinXMaxYCorner);
  path.moveTo(x0 + a, y0);
  addCorner(path, QPointF(x1, y0), QPointF(x1 - b, y0), QPointF(x1, y0 + b), continuous);
  addCorner(path, QPointF(x1, y1), QPointF(x1, y1 - c), QPointF(x1 - c, y1), continuous);
  addCorner(path, QPointF(x0, y1), QPointF(x0 + d, y1), QPointF(x0, y1 - d), continuous);
  addCorner(path, QPointF(x0, y0), QPointF(x0, y0 + a), QPointF(x0 + a, y0), continuous);
  path.closeSubpath();
  return path;
}

void paintLayerInRect(QPainter& painter, Layer& layer, const QRectF& rect, double mediaTime,
                      const std::function<void(QPainter&)>& inside) {
  const LayerState s = layer.presentation(mediaTime);
  if (s.hidden || s.opacity <= 0) return;
  painter.save();
  painter.setOpacity(painter.opacity() * std::clamp(s.opacity, 0.0, 1.0));
  withMask(painter, layer, rect, mediaTime, [&](QPainter& p) {
    const auto body = [&](QPainter& q) {
      const bool rounded = s.cornerRadius > 0;
      if (rounded) q.setRenderHint(QPainter::Antialiasing);
      if (s.backgroundColor && s.backgroundColor->alpha() > 0) {
        if (rounded)
          q.fillPath(layerOutline(s, rect), *s.backgroundColor);
        else
          q.fillRect(rect, *s.backgroundColor);
      }
      q.save();
      if (layer.masksToBounds()) {
        if (rounded)
          q.setClipPath(layerOutline(s, rect), Qt::IntersectClip);
        else
          q.setClipRect(rect, Qt::IntersectClip);
      }
      paintContents(q, layer, rect);
      if (inside) inside(q);
      for (Layer* sub : layer.sublayersInPaintOrder()) paintLayer(q, *sub, mediaTime);
      q.restore();
      paintBorder(q, s, rect);
    };
    // As on the original platform, masking to bounds clips the layer's own shadow too.
    const bool shadowed =
        !layer.masksToBounds() && s.shadowOpacity > 0 && s.shadowColor && s.shadowColor->isValid();
    const bool filled = s.backgroundColor && s.backgroundColor->alpha() > 0;
    if (shadowed && (filled || layer.shadowPath()))
      paintShadow(p, s, rect, layer.shadowPath());
    else if (shadowed)
      paintContentShadow(p, s, rect, body);
    body(p);
  });
  painter.restore();
}

void paintLayer(QPainter& painter, Layer& layer, double mediaTime) {
  const LayerState s = layer.presentation(mediaTime);
  if (s.hidden || s.opacity <= 0) return;
  painter.save();
  const QRectF b = s.bounds;
  QTransform place;
  place.translate(s.position.x(), s.position.y());
  if (!(s.transform == zentact::geometry::Transform3D::identity()))
    place = s.transform.toQTransform() * place;
  place =
      QTransform::fromTranslate(-s.anchorPoint.x() * b.width(), -s.anchorPoint.y() * b.height()) *
      place;
  painter.setTransform(place, true);
  // The layer's own space: bounds origin at its frame's corner.
  painter.translate(-b.x(), -b.y());
  if (layer.isGeometryFlipped()) {
    painter.translate(0, b.top() + b.bottom());
    painter.scale(1, -1);
  }
  paintLayerInRect(painter, layer, b, mediaTime, nullptr);
  painter.restore();
}

void clearShadowCache() {
  shadowCache().clear();
}

} // namespace ui
