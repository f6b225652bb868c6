#pragma once
// Text recognition (Tesseract, English): the lines of printed text in a bitmap, in
// reading order, each as recognised (without its line break); lines with no text are
// left out.
//
// Errors: basis::ErrorException with domain kTextRecognitionErrorDomain: 1 when the
// recognizer cannot start (its language data missing), 2 when recognition fails.
//
// Thread-safety: each call makes its own recognizer; any thread, any number at once.

#include "basis/core/Error.h"

#include <QImage>
#include <QStringList>

namespace capture {

inline const QString kTextRecognitionErrorDomain = QStringLiteral("TextRecognition");

QStringList recognizeTextLines(const QImage& image);

} // namespace capture
