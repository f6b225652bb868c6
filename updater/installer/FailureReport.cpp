#include "updater/installer/FailureReport.h"

#include "basis/core/Error.h"
#include "basis/defaults/StateFolders.h"
#include "basis/values/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace zentact {
namespace {

const QString kAttemptPrefix = QStringLiteral("VantoLicensingUpdateInstallerFailure-");

QString percentEncodedIdentifier(const QString& identifier) {
  QString encoded;
  const QByteArray hex = "0123456789ABCDEF";
  for (qsizetype i = 0; i < identifier.size(); ++i) {
    char32_t c = identifier.at(i).unicode();
    qsizetype width = 1;
    if (identifier.at(i).isHighSurrogate() && i + 1 < identifier.size() &&
        identifier.at(i + 1).isLowSurrogate()) {
      c = QChar::surrogateToUcs4(identifier.at(i), identifier.at(i + 1));
      width = 2;
    }
    const auto category = QChar::category(c);
    const bool keep = QChar::isLetterOrNumber(c) || category == QChar::Mark_NonSpacing ||
                      category == QChar::Mark_SpacingCombining ||
                      category == QChar::Mark_Enclosing || c == '-' || c == '_';
    const QStringView piece = QStringView(identifier).mid(i, width);
    if (keep) {
      encoded += piece;
    } else {
      for (const char byte : piece.toUtf8()) {
        const auto b = static_cast<unsigned char>(byte);
        encoded += u'%';
        encoded += QChar(hex[b >> 4]);
        encoded += QChar(hex[b & 15]);
      }
    }
    i += width - 1;
  }
  return encoded;
}

std::optional<QString> reportIn(const QString& applicationSupport,
                                const QString& bundleIdentifier) {
  if (applicationSupport.isEmpty() || bundleIdentifier.isEmpty() ||
      !basis::isPlainFileName(bundleIdentifier))
    return std::nullopt;
  return applicationSupport + u'/' + bundleIdentifier + QStringLiteral("/SeamlessInstaller/") +
         VantoAppBundleUpdateFailureReportStore::reportFileName;
}

void writeAtomically(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    throw basis::Exception(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
}

std::optional<QByteArray> readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll();
}

} // namespace

std::optional<QString> VantoAppBundleUpdateFailureReportStore::reportURL(
    const QString& bundleIdentifier, const QString& applicationSupport) {
  return reportIn(applicationSupport, bundleIdentifier);
}

std::optional<QString> VantoAppBundleUpdateFailureReportStore::userApplicationSupportReportURL(
    const QString& bundleIdentifier, const QString& homeDirectory) {
  if (homeDirectory.isEmpty()) return std::nullopt;
  return reportIn(homeDirectory + QStringLiteral("/.local/share/zentact/Application Support"),
                  bundleIdentifier);
}

std::optional<QString> VantoAppBundleUpdateFailureReportStore::sandboxContainerReportURL(
    const QString& bundleIdentifier, const QString& homeDirectory) {
  if (homeDirectory.isEmpty() || !basis::isPlainFileName(bundleIdentifier)) return std::nullopt;
  return reportIn(homeDirectory + QStringLiteral("/.var/app/") + bundleIdentifier +
                      QStringLiteral("/data/zentact/Application Support"),
                  bundleIdentifier);
}

std::optional<QString> VantoAppBundleUpdateFailureReportStore::attemptReportURL(
    const QString& baseReportURL, const std::optional<QString>& attemptIdentifier) {
  if (!attemptIdentifier || attemptIdentifier->isEmpty() ||
      attemptIdentifier->toUtf8().size() > 128)
    return std::nullopt;
  const QString encoded = percentEncodedIdentifier(*attemptIdentifier);
  if (encoded.isEmpty()) return std::nullopt;
  return QFileInfo(baseReportURL).path() + u'/' + kAttemptPrefix + encoded +
         QStringLiteral(".plist");
}

std::optional<QString> VantoAppBundleUpdateFailureReportStore::reportURL(
    const QString& bundleIdentifier) const {
  return reportIn(basis::dataRoot() + QStringLiteral("/Application Support"), bundleIdentifier);
}

QByteArray VantoAppBundleUpdateFailureReportStore::encode(
    const VantoAppBundleUpdateFailureReport& report) {
  basis::Value::Dictionary dictionary;
  dictionary.insert(QStringLiteral("errorDescription"), report.errorDescription);
  dictionary.insert(QStringLiteral("failedAt"), report.failedAt);
  if (report.attemptIdentifier)
    dictionary.insert(QStringLiteral("attemptIdentifier"), *report.attemptIdentifier);
  return basis::writePropertyList(basis::Value(dictionary), basis::PropertyListFormat::Binary);
}

std::optional<VantoAppBundleUpdateFailureReport> VantoAppBundleUpdateFailureReportStore::decode(
    const QByteArray& bytes) {
  try {
    const basis::Value value = basis::readPropertyList(bytes);
    const auto description = value["errorDescription"].toString();
    const auto failedAt = value["failedAt"].toDate();
    if (!value.isDictionary() || !description || !failedAt) return std::nullopt;
    VantoAppBundleUpdateFailureReport report{*description, *failedAt, std::nullopt};
    if (value.contains(QStringLiteral("attemptIdentifier"))) {
      const auto attempt = value["attemptIdentifier"].toString();
      if (!attempt) return std::nullopt;
      report.attemptIdentifier = attempt;
    }
    return report;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void VantoAppBundleUpdateFailureReportStore::writeFailureReport(
    const QString& errorDescription, const QString& reportURL, basis::Date failedAt,
    const std::optional<QString>& attemptIdentifier) const {
  const QString folder = QFileInfo(reportURL).path();
  if (!QDir().mkpath(folder))
    throw basis::Exception(QStringLiteral("cannot create %1").arg(folder));
  const QByteArray bytes = encode({errorDescription, failedAt, attemptIdentifier});
  if (const auto attempt = attemptReportURL(reportURL, attemptIdentifier))
    writeAtomically(*attempt, bytes);
  writeAtomically(reportURL, bytes);
}

void VantoAppBundleUpdateFailureReportStore::writeFailureReportForBundle(
    const QString& errorDescription, const QString& bundleIdentifier, basis::Date failedAt,
    const std::optional<QString>& attemptIdentifier) const {
  if (const auto url = reportURL(bundleIdentifier))
    writeFailureReport(errorDescription, *url, failedAt, attemptIdentifier);
}

std::optional<VantoAppBundleUpdateFailureReport>
VantoAppBundleUpdateFailureReportStore::consumeFailureReport(
    const QString& bundleIdentifier, const std::optional<QString>& preferredAttemptIdentifier,
    basis::Date now) const {
  const auto base = reportURL(bundleIdentifier);
  if (!base) return std::nullopt;
  const auto unknown = [&](std::optional<QString> attempt) {
    return VantoAppBundleUpdateFailureReport{QStringLiteral("Unknown helper failure"), now,
                                             std::move(attempt)};
  };
  const auto preferred = attemptReportURL(*base, preferredAttemptIdentifier);
  if (preferred && QFileInfo::exists(*preferred)) {
    QStringList cleanup{*base};
    const QDir folder(QFileInfo(*base).path());
    for (const QFileInfo& entry :
         folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort))
      if (entry.fileName().startsWith(kAttemptPrefix) && entry.suffix() == u"plist")
        cleanup << entry.filePath();
    const auto bytes = readFile(*preferred);
    const auto decoded = bytes ? decode(*bytes) : std::nullopt;
    const VantoAppBundleUpdateFailureReport report =
        decoded ? *decoded : unknown(preferredAttemptIdentifier);
    QFile::remove(*preferred);
    for (const QString& path : cleanup)
      if (path != *preferred) QFile::remove(path);
    return report;
  }
  if (!QFileInfo::exists(*base)) return std::nullopt;
  const auto bytes = readFile(*base);
  const auto decoded = bytes ? decode(*bytes) : std::nullopt;
  const VantoAppBundleUpdateFailureReport report = decoded ? *decoded : unknown(std::nullopt);
  QFile::remove(*base);
  if (const auto attempt = attemptReportURL(*base, report.attemptIdentifier))
    QFile::remove(*attempt);
  return report;
}

} // namespace zentact
