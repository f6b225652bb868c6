#include "CardDAVImages.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <cmath>

namespace zentact {

namespace {

constexpr double kReductionQualities[] = {0.95, 0.85, 0.75, 0.65, 0.55, 0.45, 0.35};
constexpr double kThumbnailQuality = 0.9;

} // namespace

std::optional<QByteArray> DXJPEGDataFromCGImage(const QImage& image, double quality) {
  if (image.isNull()) return std::nullopt;
  QByteArray data;
  QBuffer buffer(&data);
  if (!buffer.open(QIODevice::WriteOnly)) return std::nullopt;
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(int(std::lround(std::clamp(quality, 0.0, 1.0) * 100)));
  if (!writer.write(image)) return std::nullopt;
  return data;
}

QByteArray reducedImageDataForPush(const QByteArray& bytes, const CardDAVImageLimits& limits) {
  if (bytes.isEmpty()) return bytes;
  QBuffer buffer;
  buffer.setData(bytes);
  (void)buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  if (bytes.size() > limits.budget) {
    const QImage image = reader.read();
    if (image.isNull()) return bytes;
    std::optional<QByteArray> smallest;
    for (double quality : kReductionQualities) {
      auto encoded = DXJPEGDataFromCGImage(image, quality);
      if (!encoded) continue;
      if (encoded->size() <= limits.budget) return *encoded;
      if (!smallest || encoded->size() < smallest->size()) smallest = std::move(encoded);
    }
    return smallest ? *smallest : bytes;
  }
  const QSize size = reader.size();
  const qint64 area = qint64(size.width()) * qint64(size.height());
  if (area <= limits.pixelLimit) return bytes;
  const double scale = std::sqrt(double(limits.pixelLimit) / double(area));
  const int longer =
      std::max(1, int(std::floor(double(std::max(size.width(), size.height())) * scale)));
  const QImage image = reader.read();
  if (image.isNull()) return bytes;
  const QImage thumbnail =
      image.scaled(longer, longer, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  return DXJPEGDataFromCGImage(thumbnail, kThumbnailQuality).value_or(bytes);
}

bool isValidImageFileAtPath(const QString& path) {
  if (path.isEmpty()) return false;
  const QFileInfo info(path);
  if (info.exists() && info.size() <= 0) return false;
  QImageReader reader(path);
  return !reader.format().isEmpty() && reader.canRead();
}

} // namespace zentact
