#include "updater/installer/CodeSignatureValidator.h"

#include "updater/core/Decimal.h"
#include "updater/core/VersionComparator.h"
#include "updater/installer/BundleSeal.h"

#include "basis/values/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <syslog.h>

namespace zentact {
namespace {

const QString kLinePrefix = QStringLiteral("VantoAppBundleCodeSignatureValidator: ");

// The candidate's build: 0 when it does not read as a decimal signed 64-bit integer.
std::int64_t buildNumber(const QString& text) {
  return parseDecimal<std::int64_t>(text).value_or(0);
}

QString stringOf(const basis::Value::Dictionary& info, const char* key) {
  const auto it = info.find(QString::fromLatin1(key));
  if (it == info.end()) return QString();
  const QString* text = it->stringIf();
  return text ? *text : QString();
}

basis::Value::Dictionary loadInfoPlist(const QString& appBundlePath) {
  QFile file(appBundlePath + QStringLiteral("/Contents/Info.plist"));
  if (!file.open(QIODevice::ReadOnly))
    throwInstallerError(VantoUpdateInstallerError::Case::invalidArchive);
  try {
    const basis::Value info = basis::readPropertyList(file.readAll());
    if (const auto* dictionary = info.dictionaryIf()) return *dictionary;
  } catch (const std::exception&) {}
  throwInstallerError(VantoUpdateInstallerError::Case::invalidArchive);
}

} // namespace

QString cleanedDiagnosticValue(const QString& value) {
  if (value.isEmpty()) return QStringLiteral("<empty>");
  QString text = value;
  text.replace(u'\r', QStringLiteral("\\r"));
  text.replace(u'\n', QStringLiteral("\\n"));
  return text;
}

SystemVersion SystemVersion::fromOsRelease(const QString& path) {
  SystemVersion version;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return version;
  for (const QByteArray& rawLine : file.readAll().split('\n')) {
    const QByteArray line = rawLine.trimmed();
    if (!line.startsWith("VERSION_ID=")) continue;
    QByteArray value = line.mid(11);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\''))
      value = value.mid(1, value.size() - 2);
    const QList<QByteArray> pieces = value.split('.');
    int* fields[] = {&version.major, &version.minor, &version.patch};
    for (int i = 0; i < 3 && i < pieces.size(); ++i) *fields[i] = pieces[i].toInt();
  }
  return version;
}

void AppBundleCodeSignature::validate() const {
  verifyBundleSeal(bundlePath, trustedKeys);
}

std::optional<QString> AppBundleCodeSignature::teamIdentifier() const {
  return bundleSealTeamIdentifier(bundlePath);
}

VantoAppBundleCodeSignatureValidator::VantoAppBundleCodeSignatureValidator(
    DiagnosticLog diagnosticLog, std::optional<std::vector<QByteArray>> trustedKeys,
    std::optional<SystemVersion> systemVersion)
    : diagnosticLog_(std::move(diagnosticLog)),
      trustedKeys_(trustedKeys ? std::move(*trustedKeys) : builtInTrustedUpdateKeys()),
      systemVersion_(systemVersion ? *systemVersion : SystemVersion::fromOsRelease()) {
  if (!diagnosticLog_)
    diagnosticLog_ = [](const QString& line) {
      syslog(LOG_NOTICE, "%s", line.toUtf8().constData());
    };
}

void VantoAppBundleCodeSignatureValidator::reject(const QString& line,
                                                  VantoUpdateInstallerError::Case errorCase) const {
  diagnosticLog_(kLinePrefix + line);
  throwInstallerError(errorCase);
}

int VantoAppBundleCodeSignatureValidator::compareSystemVersion(const QString& required,
                                                               const SystemVersion& running) {
  const QStringList pieces = required.split(u'.', Qt::SkipEmptyParts);
  auto piece = [&](qsizetype i) { return i < pieces.size() ? pieces[i].toLongLong() : 0LL; };
  const long long current[] = {running.major, running.minor, running.patch};
  for (int i = 0; i < 3; ++i) {
    if (piece(i) < current[i]) return -1;
    if (piece(i) > current[i]) return 1;
  }
  for (qsizetype i = 3; i < pieces.size(); ++i) {
    if (piece(i) < 0) return -1;
    if (piece(i) > 0) return 1;
  }
  return 0;
}

void VantoAppBundleCodeSignatureValidator::validateAppBundle(
    const QString& appBundlePath, const VantoAppBundleUpdateHostIdentity& host) const {
  using C = VantoUpdateInstallerError::Case;
  const basis::Value::Dictionary info = loadInfoPlist(appBundlePath);

  const QString identifier = stringOf(info, "CFBundleIdentifier");
  if (identifier != host.bundleIdentifier)
    reject(QStringLiteral("bundle identifier mismatch expectedBundleID=") +
               cleanedDiagnosticValue(host.bundleIdentifier) + QStringLiteral(" actualBundleID=") +
               cleanedDiagnosticValue(identifier) + QStringLiteral(" stagedApp=") + appBundlePath,
           C::bundleIdentifierMismatch);

  const QString version = stringOf(info, "CFBundleShortVersionString");
  const QString buildText = stringOf(info, "CFBundleVersion");
  const std::int64_t build = buildNumber(buildText);
  if (build < host.applicationBuild)
    reject(QStringLiteral("candidate build is older than host candidateVersion=") +
               cleanedDiagnosticValue(version) + QStringLiteral(" candidateBuild=") +
               cleanedDiagnosticValue(buildText) + QStringLiteral(" hostVersion=") +
               cleanedDiagnosticValue(host.applicationVersion) + QStringLiteral(" hostBuild=") +
               QString::number(host.applicationBuild),
           C::nonNewerBundleVersion);
  if (!host.allowsSameBuildReplacement && build <= host.applicationBuild &&
      VantoUpdateVersionComparison::compare(version, host.applicationVersion) !=
          ComparisonResult::Descending)
    reject(QStringLiteral("candidate version is not newer candidateVersion=") +
               cleanedDiagnosticValue(version) + QStringLiteral(" candidateBuild=") +
               QString::number(build) + QStringLiteral(" hostVersion=") +
               cleanedDiagnosticValue(host.applicationVersion) + QStringLiteral(" hostBuild=") +
               QString::number(host.applicationBuild) +
               QStringLiteral(" allowsSameBuildReplacement=false"),
           C::nonNewerBundleVersion);

  const QString required = stringOf(info, "LSMinimumSystemVersion");
  if (!required.isEmpty() && compareSystemVersion(required, systemVersion_) > 0)
    reject(QStringLiteral("minimum macOS version unsupported required=") +
               cleanedDiagnosticValue(required) +
               QStringLiteral(" current=%1.%2.%3")
                   .arg(systemVersion_.major)
                   .arg(systemVersion_.minor)
                   .arg(systemVersion_.patch),
           C::minimumOSVersionUnsupported);

  const QString executable = stringOf(info, "CFBundleExecutable");
  if (executable.isEmpty())
    reject(QStringLiteral("missing CFBundleExecutable stagedApp=") + appBundlePath,
           C::missingExecutable);
  const QString executablePath = appBundlePath + QStringLiteral("/Contents/MacOS/") + executable;
  const QFileInfo executableInfo(executablePath);
  if (!executableInfo.exists() || executableInfo.isDir())
    reject(QStringLiteral("missing executable executableName=") +
               cleanedDiagnosticValue(executable) + QStringLiteral(" expectedPath=") +
               executablePath,
           C::missingExecutable);

  const AppBundleCodeSignature signature{appBundlePath, trustedKeys_};
  try {
    signature.validate();
  } catch (const BundleSealError& error) {
    reject(QStringLiteral("Code signature verification failed: ") +
               cleanedDiagnosticValue(error.reason()) + QStringLiteral(" stagedApp=") +
               appBundlePath,
           C::signatureValidationFailed);
  }

  if (host.expectedTeamIdentifier) {
    std::optional<QString> team;
    try {
      team = signature.teamIdentifier();
    } catch (const BundleSealError& error) {
      reject(QStringLiteral("Code signature metadata could not be read: ") +
                 cleanedDiagnosticValue(error.reason()) + QStringLiteral(" stagedApp=") +
                 appBundlePath,
             C::signatureValidationFailed);
    }
    if (!team || *team != *host.expectedTeamIdentifier)
      reject(QStringLiteral("team identifier mismatch expectedTeamID=") +
                 cleanedDiagnosticValue(*host.expectedTeamIdentifier) +
                 QStringLiteral(" actualTeamID=") +
                 cleanedDiagnosticValue(team.value_or(QString())) + QStringLiteral(" stagedApp=") +
                 appBundlePath,
             C::teamIdentifierMismatch);
  }
}

std::optional<QString> VantoAppBundleFileSafety::realDirectoryAppBundle(
    const QString& path, const std::optional<QString>& container) {
  const QFileInfo info(path);
  if (info.suffix().compare(u"app", Qt::CaseInsensitive) != 0) return std::nullopt;
  if (!info.exists() && !info.isSymLink())
    throwInstallerError(VantoUpdateInstallerError::Case::invalidArchive);
  // Tested before the folder test, so a link to a folder is refused too.
  if (info.isSymLink()) throwInstallerError(VantoUpdateInstallerError::Case::invalidArchive);
  if (!info.isDir()) return std::nullopt;
  if (container) {
    const QString candidate = QDir::cleanPath(info.canonicalFilePath());
    QString root = QDir::cleanPath(QFileInfo(*container).canonicalFilePath());
    if (candidate.isEmpty() || root.isEmpty())
      throwInstallerError(VantoUpdateInstallerError::Case::invalidArchive);
    if (!root.endsWith(u'/')) root += u'/';
    if (candidate != QDir::cleanPath(root) && !candidate.startsWith(root))
      throwInstallerError(VantoUpdateInstallerError::Case::invalidArchive);
  }
  return path;
}

bool VantoAppBundleFileSafety::isRealDirectoryAppBundle(const QString& path) {
  try {
    return realDirectoryAppBundle(path, std::nullopt).has_value();
  } catch (const VantoUpdateInstallerException&) {
    return false;
  }
}

} // namespace zentact
