#pragma once
// BusinessCardImageAnalyzer: the image stage of the business card scanner. It turns
// what the user supplied (an image or PDF file, image bytes, an image in memory) into
// one bitmap, and reads that bitmap: a QR code carrying a vCard gives the vCard text;
// otherwise the printed lines are recognised and returned for parsing.
//
// Errors: basis::ErrorException with domain kBusinessCardImageErrorDomain: 1 "Failed to
// load image" (no bitmap: not an image, an unreadable or empty PDF), 3 (a PDF of
// several pages). A cancelled task ends with basis::CancellationError. The text
// recognizer's own errors pass unchanged. Nothing is shown or logged here.
//
// Threads: an actor. Both operations are tasks that move to the analyzer's own serial
// queue, so they run off the caller's queue, one at a time per analyzer; the awaiting
// task resumes on its own executor.

#include "basis/dispatch/DispatchQueue.h"
#include "basis/tasks/Task.h"
#include "capture/QRCode.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <variant>

namespace zentact {

inline const QString kBusinessCardImageErrorDomain = QStringLiteral("BusinessCardImage");
inline constexpr int kBusinessCardNoImageCode = 1;
inline constexpr int kBusinessCardMultiplePagesCode = 3;

// The accuracy both QR readers use.
inline constexpr capture::QRDetectorAccuracy kQRDetectorAccuracy =
    capture::QRDetectorAccuracy::high;

// The QR codes' messages that hold a vCard: both markers, case-sensitive.
bool isVCardMessage(const QString& message);

class BusinessCardImageAnalyzer {
public:
  struct Source {
    struct File {
      QString path;
    };
    std::variant<File, QByteArray, QImage> content;
    static Source file(QString path) { return {File{std::move(path)}}; }
    static Source data(QByteArray bytes) { return {std::move(bytes)}; }
    static Source image(QImage image) { return {std::move(image)}; }
  };

  struct Recognition {
    enum class Kind { vCard, text };
    Kind kind = Kind::text;
    // The vCard message unchanged, or the recognised lines joined by "\n" (maybe empty).
    QString text;
    bool operator==(const Recognition&) const = default;
  };

  BusinessCardImageAnalyzer();

  basis::Task<QImage> loadImage(Source source);
  basis::Task<Recognition> recognizeText(QImage image);

  // The synchronous work of loadImage().
  static QImage bitmapFromSource(const Source& source);
  // A one-page PDF at most 3200 pixels on its longer side and at most 300 pixels per
  // inch; a null image when it cannot be rendered.
  static QImage renderSinglePagePDF(const QByteArray& pdf);

private:
  basis::DispatchQueue queue_;
};

basis::Error businessCardError(int code);

} // namespace zentact
