#include "capture/TextRecognition.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <memory>

namespace capture {

QStringList recognizeTextLines(const QImage& image) {
  if (image.isNull()) return {};
  tesseract::TessBaseAPI api;
  if (api.Init(nullptr, "eng") != 0)
    throw basis::ErrorException(basis::Error::withDescription(
        kTextRecognitionErrorDomain, 1, QStringLiteral("The text recognizer could not start")));
  api.SetPageSegMode(tesseract::PSM_AUTO);
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  api.SetImage(rgb.constBits(), rgb.width(), rgb.height(), 3, int(rgb.bytesPerLine()));
  if (api.Recognize(nullptr) != 0) {
    api.End();
    throw basis::ErrorException(basis::Error::withDescription(
        kTextRecognitionErrorDomain, 2, QStringLiteral("Text recognition failed")));
  }
  QStringList lines;
  std::unique_ptr<tesseract::ResultIterator> iterator(api.GetIterator());
  if (iterator) {
    do {
      std::unique_ptr<char[]> text(iterator->GetUTF8Text(tesseract::RIL_TEXTLINE));
      if (!text) continue;
      QString line = QString::fromUtf8(text.get());
      while (line.endsWith(QLatin1Char('\n'))) line.chop(1);
      if (!line.trimmed().isEmpty()) lines.append(line);
    } while (iterator->Next(tesseract::RIL_TEXTLINE));
  }
  api.End();
  return lines;
}

} // namespace capture
