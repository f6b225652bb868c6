#include "capture/BusinessCardImageAnalyzer.h"

#include "capture/PdfPages.h"
#include "capture/TextRecognition.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace zentact {

namespace {

QImage bitmapFromBytes(const QByteArray& bytes) {
  if (capture::isPdfData(bytes)) return BusinessCardImageAnalyzer::renderSinglePagePDF(bytes);
  QImage image;
  image.loadFromData(bytes);
  return image;
}

} // namespace

bool isVCardMessage(const QString& message) {
  return message.contains(QLatin1String("BEGIN:VCARD"), Qt::CaseSensitive) &&
         message.contains(QLatin1String("END:VCARD"), Qt::CaseSensitive);
}

basis::Error businessCardError(int code) {
  const QString description =
      code == kBusinessCardMultiplePagesCode
          ? QStringLiteral(
                "Scan one page at a time for each contact. Please try again with a "
                "single-page scan.")
          : QStringLiteral("Failed to load image");
  return basis::Error::withDescription(kBusinessCardImageErrorDomain, code, description);
}

BusinessCardImageAnalyzer::BusinessCardImageAnalyzer()
    : queue_(QStringLiteral("BusinessCardImageAnalyzer")) {}

QImage BusinessCardImageAnalyzer::renderSinglePagePDF(const QByteArray& pdf) {
  const auto info = capture::pdfInfo(pdf);
  if (!info || info->pageCount != 1 || !info->firstPageSize) return QImage();
  const double w = info->firstPageSize->width();
  const double h = info->firstPageSize->height();
  if (!std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0) return QImage();
  const double scale = std::min(3200.0 / std::max(w, h), 300.0 / 72.0);
  const int pixelWidth = std::max(1, int(std::ceil(w * scale)));
  const int pixelHeight = std::max(1, int(std::ceil(h * scale)));
  return capture::renderPdfPage(pdf, 0, pixelWidth, pixelHeight).value_or(QImage());
}

QImage BusinessCardImageAnalyzer::bitmapFromSource(const Source& source) {
  QByteArray bytes;
  if (const auto* file = std::get_if<Source::File>(&source.content)) {
    QFile input(file->path);
    if (!input.open(QIODevice::ReadOnly))
      throw basis::ErrorException(businessCardError(kBusinessCardNoImageCode));
    bytes = input.readAll();
  } else if (const auto* data = std::get_if<QByteArray>(&source.content)) {
    bytes = *data;
  } else {
    const QImage& image = std::get<QImage>(source.content);
    if (image.isNull()) throw basis::ErrorException(businessCardError(kBusinessCardNoImageCode));
    return image;
  }
  // A PDF of several pages is refused before anything is rendered.
  if (capture::isPdfData(bytes)) {
    const auto info = capture::pdfInfo(bytes);
    if (info && info->pageCount >= 2)
      throw basis::ErrorException(businessCardError(kBusinessCardMultiplePagesCode));
  }
  const QImage image = bitmapFromBytes(bytes);
  if (image.isNull()) throw basis::ErrorException(businessCardError(kBusinessCardNoImageCode));
  return image;
}

basis::Task<QImage> BusinessCardImageAnalyzer::loadImage(Source source) {
  co_await basis::checkCancellation();
  co_await basis::resumeOn(queue_);
  QImage image = bitmapFromSource(source);
  co_await basis::checkCancellation();
  co_return image;
}

basis::Task<BusinessCardImageAnalyzer::Recognition> BusinessCardImageAnalyzer::recognizeText(
    QImage image) {
  co_await basis::checkCancellation();
  co_await basis::resumeOn(queue_);
  for (const QString& message : capture::detectQRCodeMessages(image, kQRDetectorAccuracy)) {
    if (isVCardMessage(message)) co_return Recognition{Recognition::Kind::vCard, message};
  }
  co_await basis::checkCancellation();
  const QStringList lines = capture::recognizeTextLines(image);
  co_await basis::checkCancellation();
  co_return Recognition{Recognition::Kind::text, lines.join(QLatin1Char('\n'))};
}

} // namespace zentact
