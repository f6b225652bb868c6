#include "DataSourceController.h"
#include "DataSourceObject.h"

#include "ZentactModel/Entities/ContactMO.h"
#include "ZentactModel/Entities/ExtraDataMO.h"

#include "Hexhue/ColorVisibility.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <cmath>

namespace zentact {

namespace {

// Whole seconds since the reference date, or -1 for none.
long long wholeSeconds(const basis::Value& value) {
  const auto date = value.toDate();
  return date ? std::llround(date->secondsSinceReferenceDate()) : -1;
}

} // namespace

// ---- Colour and font

void DataSourceObject::getColorAndFont() {
  auto card = contact();
  if (!card) return;
  std::optional<QColor> color;
  QFont font;
  card->getColor(&color, &font, false, merged_);
  if (color) objectCache_.insert(cacheKey(QStringLiteral("color")), *color);
  objectCache_.insert(cacheKey(QStringLiteral("font")), font);
}

std::optional<QColor> DataSourceObject::color() {
  const QString key = cacheKey(QStringLiteral("color"));
  if (auto cached = cachedObject<QColor>(key)) return cached;
  getColorAndFont();
  return cachedObject<QColor>(key);
}

std::optional<QFont> DataSourceObject::font() {
  const QString key = cacheKey(QStringLiteral("font"));
  if (auto cached = cachedObject<QFont>(key)) return cached;
  getColorAndFont();
  return cachedObject<QFont>(key);
}

std::optional<QColor> DataSourceObject::textColor() {
  const QString key = cacheKey(QStringLiteral("textColor"));
  if (auto cached = cachedObject<QColor>(key)) return cached;
  const auto base = color();
  if (!base) return std::nullopt;
  const QColor readable = visibleColorAgainst(
      *base, std::nullopt, DataSourceController::shared().isAppearanceDark(), 0.4);
  objectCache_.insert(key, readable);
  return readable;
}

// ---- Pictures

std::optional<QString> DataSourceObject::photoCacheToken() {
  auto card = contact();
  const auto photo = card ? card->photoAttachmentMerged(merged_) : nullptr;
  if (!photo) return std::nullopt;
  const QString uid =
      photo->value(FileAttachmentExtraAttribute::uid()).toString().value_or(QString());
  const auto path = photo->pathForAttachmentByExpandingResourceURLs(true);
  const bool onDisk = path && !path->isEmpty() && QFileInfo::exists(*path);
  const QChar underscore = QLatin1Char('_');
  return uid + underscore +
         QString::number(wholeSeconds(photo->value(FileAttachmentExtraAttribute::fileModTime()))) +
         underscore +
         QString::number(
             wholeSeconds(photo->value(FileAttachmentExtraAttribute::localFileModTime()))) +
         underscore + QLatin1Char(onDisk ? '1' : '0');
}

QImage DataSourceObject::image() {
  const auto token = photoCacheToken();
  QString key = cacheKey(QStringLiteral("image"));
  if (token) key += QLatin1Char('_') + *token;
  if (auto cached = cachedObject<QImage>(key)) return *cached;
  auto card = contact();
  if (!card) return {};
  // A null image is cached too, so a card without a picture is not asked again until
  // its picture changes.
  const QImage picture = card->contactOrPlaceholderImageMerged(merged_);
  objectCache_.insert(key, picture);
  return picture;
}

QImage DataSourceObject::roundedImmage() {
  const bool dark = DataSourceController::shared().isAppearanceDark();
  const auto token = photoCacheToken();
  QString key =
      cacheKey(QStringLiteral("roundedImmage")) + QLatin1Char('_') + QLatin1Char(dark ? '1' : '0');
  if (token) key += QLatin1Char('_') + *token;
  if (auto cached = cachedObject<QImage>(key)) return *cached;
  auto card = contact();
  if (!card) return {};
  const QImage drawn =
      rasterizedImageForCachingFromImage(card->roundedContactOrPlaceholderImageMerged(merged_));
  if (!drawn.isNull()) objectCache_.insert(key, drawn);
  return drawn;
}

QImage DataSourceObject::rasterizedImageForCachingFromImage(const QImage& picture) {
  const QSizeF points = picture.deviceIndependentSize();
  if (points.width() <= 0 || points.height() <= 0) return picture;
  const int width = std::max(1, static_cast<int>(std::lround(points.width() * 2)));
  const int height = std::max(1, static_cast<int>(std::lround(points.height() * 2)));
  QImage bitmap(width, height, QImage::Format_ARGB32_Premultiplied);
  if (bitmap.isNull()) return picture;
  bitmap.fill(Qt::transparent);
  {
    QPainter painter(&bitmap);
    if (!painter.isActive()) return picture;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(QRectF(0, 0, width, height), picture);
  }
  // The bitmap keeps the picture's size in points; rounding to whole pixels can leave
  // the height a fraction of a point off, as one ratio serves both sides.
  bitmap.setDevicePixelRatio(width / points.width());
  return bitmap;
}

} // namespace zentact
