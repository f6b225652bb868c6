#include "Kitwork/NSImage+Tint.h"

#include "Hexhue/ColorVisibility.h"
#include "ui/view/ViewHost.h"
#include "ui/window/Screen.h"

#include <QPainterPath>

#include <cmath>
#include <limits>

namespace zentact {
namespace {

double mainScreenScale() {
  const auto screen = ui::Screen::mainScreen();
  return screen ? screen->backingScaleFactor() : 2.0;
}

QString cacheKey(const QString& name, const ui::Color& color, QPainter::CompositionMode mode) {
  const QColor resolved = color.cgColor();
  const QColor srgb = resolved.toRgb();
  const std::uint32_t packed = rgbInt(srgb.isValid() ? srgb : resolved);
  return name + QLatin1String("::") + QString::number(packed) + QLatin1String("::") +
         QString::number(static_cast<int>(mode));
}

// The tinted image's bitmap bytes at the main screen's scale, at least 1 for an image
// with any extent; 0 (no cost) for one without.
std::int64_t costOf(const ui::Image& image) {
  const QSizeF size = image.size();
  const double s = mainScreenScale();
  const double bytes = size.width() * size.height() * s * s * 4;
  std::int64_t cost = bytes >= double(std::numeric_limits<std::int64_t>::max())
                          ? std::numeric_limits<std::int64_t>::max()
                          : static_cast<std::int64_t>(bytes);
  if (cost <= 0 && (size.width() > 0 || size.height() > 0)) cost = 1;
  return std::max<std::int64_t>(cost, 0);
}

std::optional<QSizeF> fittedSize(const ui::Image& image, const QSizeF& maxSize) {
  const float w = float(image.size().width()), h = float(image.size().height());
  const double ratio = h < w ? maxSize.width() / w : maxSize.height() / h;
  if (!std::isfinite(ratio)) return std::nullopt;
  return QSizeF(std::trunc(ratio * w), std::trunc(ratio * h));
}

} // namespace

std::shared_ptr<ui::Image> tintedImage(const ui::Image& image, const ui::Color& color,
                                       QPainter::CompositionMode blendMode) {
  const QPainter::CompositionMode mode =
      image.isTemplate() ? blendMode : QPainter::CompositionMode_SourceIn;
  const double scale = mainScreenScale();
  const QSizeF size = image.size();
  QImage canvas(std::max(1, int(std::ceil(size.width() * scale))),
                std::max(1, int(std::ceil(size.height() * scale))),
                QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::transparent);
  {
    QPainter painter(&canvas);
    painter.scale(scale, scale);
    const QRectF rect(QPointF(0, 0), size);
    image.draw(painter, rect);
    painter.setCompositionMode(mode);
    painter.fillRect(rect, color.cgColor());
  }
  canvas.setDevicePixelRatio(scale);
  auto tinted = ui::Image::fromBitmap(canvas, size);
  tinted->setTemplate(false);
  return tinted;
}

std::shared_ptr<ui::Image> resizeImage(const std::shared_ptr<ui::Image>& image,
                                       const QSizeF& maxSize) {
  if (!image) return nullptr;
  const auto size = fittedSize(*image, maxSize);
  if (!size) return nullptr;
  std::shared_ptr<ui::Image> source = image;
  auto resized = ui::Image::withSize(*size, false, [source](const QRectF& destination) {
    if (QPainter* painter = ui::currentPainter()) source->draw(*painter, destination);
    return true;
  });
  resized->setTemplate(image->isTemplate());
  return resized;
}

std::shared_ptr<ui::Image> scaleToSize(const std::shared_ptr<ui::Image>& image,
                                       const QSizeF& size) {
  if (!image || !image->isTemplate()) return resizeImage(image, size);
  if (const auto fitted = fittedSize(*image, size)) image->setSize(*fitted);
  return image;
}

std::vector<QLineF> patternSegments(const QSizeF& size, const PatternStyle& style) {
  std::vector<QLineF> segments;
  if (style.spacing <= 0) return segments;
  if (style.kind == PatternStyle::Kind::diagonal) {
    const double d = size.width() + size.height();
    if (d > 0) {
      for (double x = -d; x < d; x += style.spacing) segments.emplace_back(x, 0, x + d, d);
    }
  } else {
    const double limit = size.height() + style.lineWidth;
    if (limit > 0) {
      for (double y = 0; y < limit; y += style.spacing)
        segments.emplace_back(0, y, size.width(), y);
    }
  }
  return segments;
}

std::shared_ptr<ui::Image> generatePattern(const QSizeF& size, const ui::Color& color,
                                           const PatternStyle& style) {
  const QColor stroke = color.cgColor();
  const std::vector<QLineF> segments = patternSegments(size, style);
  return ui::Image::withSize(size, false, [=](const QRectF&) {
    QPainter* painter = ui::currentPainter();
    if (!painter) return false;
    painter->setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    for (const QLineF& line : segments) {
      path.moveTo(line.p1());
      path.lineTo(line.p2());
    }
    QPen pen(stroke, style.lineWidth);
    pen.setCapStyle(Qt::RoundCap);
    painter->strokePath(path, pen);
    return true;
  });
}

ImageTintCache& ImageTintCache::shared() {
  static ImageTintCache cache;
  return cache;
}

std::shared_ptr<ui::Image> ImageTintCache::tintedImage(const QString& name, const ui::Color& color,
                                                       QPainter::CompositionMode blendMode) {
  const auto image = ui::Image::named(name);
  if (!image) return nullptr;
  return tintedImage(*image, name, color, blendMode);
}

std::shared_ptr<ui::Image> ImageTintCache::tintedImage(const ui::Image& image, const QString& name,
                                                       const ui::Color& color,
                                                       QPainter::CompositionMode blendMode) {
  const QString key = cacheKey(name, color, blendMode);
  if (auto cached = find(key)) return cached;
  auto tinted = zentact::tintedImage(image, color, blendMode);
  store(key, tinted);
  return tinted;
}

std::shared_ptr<ui::Image> ImageTintCache::find(const QString& key) {
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(key);
  if (it == entries_.end()) return nullptr;
  uses_.splice(uses_.begin(), uses_, it->second.use);
  return it->second.image;
}

void ImageTintCache::store(const QString& key, std::shared_ptr<ui::Image> image) {
  const std::int64_t cost = costOf(*image);
  std::lock_guard lock(mutex_);
  if (const auto it = entries_.find(key); it != entries_.end()) {
    totalCost_ -= it->second.cost;
    uses_.erase(it->second.use);
    entries_.erase(it);
  }
  uses_.push_front(key);
  entries_[key] = Entry{std::move(image), cost, uses_.begin()};
  totalCost_ += cost;
  while (!uses_.empty() && (entries_.size() > kCountLimit || totalCost_ > kTotalCostLimit)) {
    const auto last = entries_.find(uses_.back());
    totalCost_ -= last->second.cost;
    entries_.erase(last);
    uses_.pop_back();
  }
}

void ImageTintCache::clearCache() {
  std::lock_guard lock(mutex_);
  entries_.clear();
  uses_.clear();
  totalCost_ = 0;
}

std::size_t ImageTintCache::count() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

} // namespace zentact
