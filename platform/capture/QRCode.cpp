#include "capture/QRCode.h"

#include <qrencode.h>
#include <zbar.h>

#include "basis/encoding/TextEncoding.h"

#include <QPainter>

#include <memory>

namespace capture {

namespace {

constexpr int kQuietZone = 4;

QRecLevel level(QRErrorCorrection correction) {
  switch (correction) {
    case QRErrorCorrection::low:
      return QR_ECLEVEL_L;
    case QRErrorCorrection::medium:
      return QR_ECLEVEL_M;
    case QRErrorCorrection::quartile:
      return QR_ECLEVEL_Q;
    case QRErrorCorrection::high:
      return QR_ECLEVEL_H;
  }
  return QR_ECLEVEL_M;
}

QStringList scan(const QImage& gray) {
  zbar::ImageScanner scanner;
  scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
  scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
  // The raw bytes: zbar's own charset guess reads UTF-8 text as Shift-JIS now and then.
  scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_BINARY, 1);
  // zbar reads the Y800 buffer without copying it: rows must be packed.
  QByteArray packed;
  packed.reserve(gray.width() * gray.height());
  for (int y = 0; y < gray.height(); ++y)
    packed.append(reinterpret_cast<const char*>(gray.constScanLine(y)), gray.width());
  zbar::Image image(static_cast<unsigned>(gray.width()), static_cast<unsigned>(gray.height()),
                    "Y800", packed.constData(), static_cast<unsigned long>(packed.size()));
  scanner.scan(image);
  QStringList messages;
  for (auto symbol = image.symbol_begin(); symbol != image.symbol_end(); ++symbol) {
    const std::string data = symbol->get_data();
    if (data.empty()) continue;
    // UTF-8 as almost every encoder writes it; else ISO 8859-1, the standard's default.
    const QByteArrayView bytes(data.data(), qsizetype(data.size()));
    messages.append(basis::decodeText(bytes, basis::TextEncoding::UTF8)
                        .value_or(QString::fromLatin1(bytes.data(), bytes.size())));
  }
  image.set_data(nullptr, 0);
  return messages;
}

} // namespace

std::optional<QImage> qrCodeImage(const QByteArray& text, QRErrorCorrection correction, int side) {
  std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
      QRcode_encodeData(int(text.size()), reinterpret_cast<const unsigned char*>(text.constData()),
                        0, level(correction)),
      &QRcode_free);
  if (!code) return std::nullopt;
  const int modules = code->width + 2 * kQuietZone;
  const int scale = side / modules;
  if (scale < 1) return std::nullopt;
  QImage image(side, side, QImage::Format_Grayscale8);
  image.fill(Qt::white);
  const int offset = (side - modules * scale) / 2 + kQuietZone * scale;
  QPainter painter(&image);
  for (int y = 0; y < code->width; ++y)
    for (int x = 0; x < code->width; ++x)
      if (code->data[y * code->width + x] & 1)
        painter.fillRect(offset + x * scale, offset + y * scale, scale, scale, Qt::black);
  painter.end();
  return image;
}

QStringList detectQRCodeMessages(const QImage& image, QRDetectorAccuracy accuracy) {
  if (image.isNull()) return {};
  const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
  QStringList messages = scan(gray);
  if (!messages.isEmpty() || accuracy == QRDetectorAccuracy::low) return messages;
  // Small codes: a doubled copy gives the finder patterns enough pixels.
  return scan(gray.scaled(gray.size() * 2, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

} // namespace capture
