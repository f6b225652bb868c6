#include "ui/image/Image.h"

#include "Fundex/CALayer/Upright.h"
#include "basis/bundle/Bundle.h"
#include "ui/appearance/Appearance.h"
#include "ui/view/ViewHost.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace ui {

namespace {

QHash<QString, std::shared_ptr<Image>>& registered() {
  static QHash<QString, std::shared_ptr<Image>> images;
  return images;
}

// A painter's device pixels per unit, for drawing sharp at its scale.
double scaleOf(const QPainter& painter) {
  const QTransform& t = painter.deviceTransform();
  return std::max(1.0, std::sqrt(std::abs(t.determinant())));
}

} // namespace

std::shared_ptr<Image> Image::fromBitmap(const QImage& bitmap, std::optional<QSizeF> size) {
  if (bitmap.isNull()) return nullptr;
  std::shared_ptr<Image> image(new Image());
  image->bitmap_ = bitmap;
  image->size_ = size.value_or(QSizeF(bitmap.size()) / bitmap.devicePixelRatio());
  return image;
}

std::shared_ptr<Image> Image::fromSvg(const QByteArray& svg, std::optional<QSizeF> size) {
  QSvgRenderer renderer(svg);
  if (!renderer.isValid()) return nullptr;
  std::shared_ptr<Image> image(new Image());
  image->svg_ = svg;
  image->size_ = size.value_or(QSizeF(renderer.defaultSize()));
  return image;
}

std::shared_ptr<Image> Image::withSize(const QSizeF& size, bool flipped, DrawingHandler handler) {
  std::shared_ptr<Image> image(new Image());
  image->size_ = size;
  image->flipped_ = flipped;
  image->handler_ = std::move(handler);
  return image;
}

std::shared_ptr<Image> Image::fromFile(const QString& path) {
  if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    return fromSvg(file.readAll());
  }
  QImageReader reader(path);
  const QImage bitmap = reader.read();
  return bitmap.isNull() ? nullptr : fromBitmap(bitmap);
}

QString Image::symbolFolder() {
  static const QString folder = [] {
    const auto bundle = basis::Bundle::moduleBundle(QStringLiteral("ui_Symbols.bundle"),
                                                    reinterpret_cast<const void*>(&symbolFolder));
    return bundle ? bundle->bundlePath() : QString();
  }();
  return folder;
}

std::shared_ptr<Image> Image::systemSymbol(const QString& name) {
  if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')) ||
      symbolFolder().isEmpty())
    return nullptr;
  QFile file(symbolFolder() + QLatin1Char('/') + name + QStringLiteral(".svg"));
  if (!file.open(QIODevice::ReadOnly)) return nullptr;
  auto image = fromSvg(file.readAll());
  if (!image) return nullptr;
  image->name_ = name;
  image->template_ = true;
  return image;
}

std::shared_ptr<Image> Image::named(const QString& name) {
  if (const auto it = registered().find(name); it != registered().end()) return *it;
  return systemSymbol(name);
}

void Image::setNamed(const QString& name, std::shared_ptr<Image> image) {
  if (!image) {
    registered().remove(name);
    return;
  }
  image->name_ = name;
  registered().insert(name, std::move(image));
}

void Image::setSize(const QSizeF& size) {
  size_ = size;
  cacheScale_ = 0;
}

bool Image::isValid() const {
  return !bitmap_.isNull() || !svg_.isEmpty() || bool(handler_);
}

std::shared_ptr<Image> Image::copy() const {
  std::shared_ptr<Image> image(new Image(*this));
  return image;
}

QImage Image::bitmap(double scale) const {
  if (!bitmap_.isNull() && std::abs(QSizeF(bitmap_.size()).width() - size_.width() * scale) < 0.5)
    return bitmap_;
  // A drawing handler may resolve dynamic colours, so its rendering also belongs to the
  // appearance it was drawn in.
  const QString appearance = handler_ ? Appearance::currentDrawingAppearance().name() : QString();
  if (cacheScale_ == scale && cacheAppearance_ == appearance && !cache_.isNull()) return cache_;
  const QSize pixels(std::max(1, int(std::ceil(size_.width() * scale))),
                     std::max(1, int(std::ceil(size_.height() * scale))));
  QImage out(pixels, QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::transparent);
  out.setDevicePixelRatio(scale);
  {
    QPainter painter(&out);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF rect(QPointF(0, 0), size_);
    if (!bitmap_.isNull()) {
      painter.drawImage(rect, bitmap_);
    } else if (!svg_.isEmpty()) {
      QSvgRenderer renderer(svg_);
      renderer.render(&painter, rect);
    } else if (handler_) {
      // The handler draws in the image's own coordinates: y up unless flipped.
      if (!flipped_) {
        painter.translate(0, size_.height());
        painter.scale(1, -1);
      }
      QPainter* outer = detail::swapCurrentPainter(&painter);
      handler_(rect);
      detail::swapCurrentPainter(outer);
    }
  }
  cache_ = out;
  cacheScale_ = scale;
  cacheAppearance_ = appearance;
  return out;
}

void Image::draw(QPainter& painter, const QRectF& rect, int compositionMode,
                 double fraction) const {
  const QImage pixels = bitmap(scaleOf(painter));
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setCompositionMode(static_cast<QPainter::CompositionMode>(compositionMode));
  painter.setOpacity(painter.opacity() * fraction);
  zentact::makeUpright(painter, rect);
  painter.drawImage(rect, pixels);
  painter.restore();
}

QByteArray Image::pngData(double scale) const {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  bitmap(scale).save(&buffer, "PNG");
  return data;
}

} // namespace ui
