#include "capture/QRCodeGeneratorWC.h"

#include "VantoCore/Logging/Logging.h"
#include "ZentactModel/Store/DBController.h"
#include "basis/tasks/TaskHandle.h"
#include "basis/time/Clock.h"
#include "capture/BusinessCardImageAnalyzer.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <charconv>

namespace zentact {

namespace {

QString processName() {
  QFile comm(QStringLiteral("/proc/self/comm"));
  if (comm.open(QIODevice::ReadOnly)) {
    const QString name = QString::fromUtf8(comm.readAll()).trimmed();
    if (!name.isEmpty()) return name;
  }
  return QStringLiteral("zentact");
}

// Seconds since 1970 with their fraction, in the shortest form that reads back.
QString unixSecondsText() {
  const double seconds = basis::Clock::current().now().unixTime();
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, seconds);
  return QString::fromLatin1(buffer, result.ptr - buffer);
}

std::optional<QString> writeVCardFile(const QString& folder, const QString& vCardText) {
  const QString path = QDir(folder).filePath(QStringLiteral("qr_extracted_") + unixSecondsText() +
                                             QStringLiteral(".vcf"));
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(vCardText.toUtf8()) < 0 || !file.commit()) {
    const QString reason = file.errorString();
    logError([&] { return QStringLiteral("Error saving VCF data to temporary file: ") + reason; });
    return std::nullopt;
  }
  logInfo([&] { return QStringLiteral("Saved QR code extracted VCF data to: ") + path; });
  return path;
}

QString temporaryFolder(const QString& name) {
  return DBController::getSupportPath(SupportPathType::temp, DBStorageMode::legacy, name, true);
}

std::optional<QString> firstVCardMessage(const QImage& image) {
  for (const QString& message : capture::detectQRCodeMessages(image, kQRDetectorAccuracy))
    if (isVCardMessage(message)) return message;
  return std::nullopt;
}

QImage loadImageFile(const QString& path) {
  QImage image;
  image.load(path);
  return image;
}

} // namespace

void QRCodeGeneratorWC::detectAndExtractVCFFromImagePath(
    const QString& imagePath, std::function<void(std::optional<QString>)> completion) {
  auto run = [](QString path,
                std::function<void(std::optional<QString>)> done) -> basis::Task<void> {
    const std::optional<QString> file = co_await detectAndExtractVCF(path);
    done(file);
  };
  basis::detach(run(imagePath, std::move(completion)), basis::DispatchQueue::main());
}

basis::Task<std::optional<QString>> QRCodeGeneratorWC::detectAndExtractVCF(QString imagePath) {
  co_await basis::resumeOn(basis::DispatchQueue::main());
  const QImage image = loadImageFile(imagePath);
  if (image.isNull()) co_return std::nullopt;
  const auto extraction = basis::detach(extractVCardFile(image), basis::DispatchQueue::global());
  co_return co_await extraction.value();
}

basis::Task<std::optional<QString>> QRCodeGeneratorWC::extractVCardFile(QImage image) {
  co_await basis::resumeOn(basis::DispatchQueue::global());
  const std::optional<QString> message = firstVCardMessage(image);
  if (!message) co_return std::nullopt;
  const auto saving =
      basis::detach(saveVCardToTemporaryFile(*message), basis::DispatchQueue::global());
  co_return co_await saving.value();
}

basis::Task<std::optional<QString>> QRCodeGeneratorWC::saveVCardToTemporaryFile(QString vCardText) {
  const QString name = processName();
  // The database controller's folders are asked for on the main queue.
  co_await basis::resumeOn(basis::DispatchQueue::main());
  const QString folder = temporaryFolder(name);
  co_await basis::resumeOn(basis::DispatchQueue::global());
  co_return writeVCardFile(folder, vCardText);
}

} // namespace zentact
