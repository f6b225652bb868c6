#include "updater/installer/ReplacementExecutor.h"

#include "updater/installer/DetachedProcess.h"

#include "basis/data/Uuid.h"
#include "basis/values/PropertyList.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace zentact {
namespace {

using C = VantoUpdateInstallerError::Case;

QString newUuidText() {
  return basis::Uuid::random().toString().toUpper();
}

bool isDirectoryNoFollow(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool existsNoFollow(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool removeItem(const QString& path) {
  std::error_code ec;
  fs::remove_all(QFile::encodeName(path).toStdString(), ec);
  return !ec;
}

struct OwnershipAttributes {
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
  bool isDirectory = false;
};

OwnershipAttributes ownershipAttributes(const QString& path) {
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
    throwInstallerError(C::replacementFailed);
  return {st.st_uid, st.st_gid, S_ISDIR(st.st_mode)};
}

bool changeOwnerAndGroup(const QString& path, std::uint32_t owner, std::uint32_t group) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fchownat(fd, "", owner, group, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW) == 0;
  ::close(fd);
  return ok;
}

// Everything below a folder, links not followed, hidden items included.
QStringList deepContents(const QString& root) {
  QStringList items;
  QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) items << it.next();
  return items;
}

std::optional<QString> removeOriginAttributes(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  for (const char* name : kOriginAttributes) {
    if (::lremovexattr(native.constData(), name) == 0 || errno == ENODATA) continue;
    // File systems without user attributes answer ENOTSUP, and links cannot carry them
    // (EPERM): nothing to remove in either case.
    if (errno == ENOTSUP) continue;
    struct stat st {};
    if (errno == EPERM && ::lstat(native.constData(), &st) == 0 && S_ISLNK(st.st_mode)) continue;
    const int error = errno;
    const char* symbol = ::strerrorname_np(error);
    return QString::fromLatin1(symbol ? symbol : "EIO") + QStringLiteral(" (") +
           QString::fromLocal8Bit(::strerror(error)) + u')';
  }
  return std::nullopt;
}

void defaultLog(const QString& line) {
  syslog(LOG_NOTICE, "%s", line.toUtf8().constData());
}

} // namespace

std::optional<QString> bundleExecutablePath(const QString& appBundlePath) {
  QFile file(appBundlePath + QStringLiteral("/Contents/Info.plist"));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QString executable;
  try {
    executable = basis::readPropertyList(file.readAll())["CFBundleExecutable"].toString().value_or(
        QString());
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (executable.isEmpty() || executable.contains(u'/')) return std::nullopt;
  return appBundlePath + QStringLiteral("/Contents/MacOS/") + executable;
}

bool VantoAppBundleWorkspaceRelauncher::relaunchApplication(const QString& appBundlePath) {
  const auto executable = bundleExecutablePath(appBundlePath);
  return executable && spawnDetached({*executable});
}

bool VantoAppBundleReplacementWriteProbe::destinationParentIsWritable(const QString& destination) {
  const QString probe = QFileInfo(destination).path() + QStringLiteral("/vanto-update-write-") +
                        newUuidText() + QStringLiteral(".tmp");
  QSaveFile file(probe);
  if (!file.open(QIODevice::WriteOnly) || !file.commit()) return false;
  QFile::remove(probe);
  return true;
}

bool VantoAppBundleReplacementProcessPrivilegeChecker::processCanReplaceNonWritableDestination() {
  return ::geteuid() == 0;
}

void VantoAppBundleReplacementOwnershipMatcher::matchOwnerAndGroupOfItem(const QString& root,
                                                                         const QString& toMatch) {
  const OwnershipAttributes target = ownershipAttributes(toMatch);
  const OwnershipAttributes current = ownershipAttributes(root);
  if (current.owner == target.owner && current.group == target.group) return;
  std::uint32_t group = target.group;
  if (!changeOwnerAndGroup(root, target.owner, target.group)) {
    if (current.owner == target.owner) return;
    if (!changeOwnerAndGroup(root, target.owner, current.group))
      throwInstallerError(C::replacementFailed);
    group = current.group;
  }
  if (!current.isDirectory) return;
  if (!QFileInfo(root).isReadable()) throwInstallerError(C::replacementFailed);
  for (const QString& item : deepContents(root))
    if (!changeOwnerAndGroup(item, target.owner, group)) throwInstallerError(C::replacementFailed);
}

bool VantoAppBundleReplacementOwnershipMatcher::processCanMatchInstalledOwnership(
    const QString& installedApplication) {
  const QString folder =
      QDir::tempPath() + QStringLiteral("/VantoAppBundleOwnershipMatcher-") + newUuidText();
  bool ok = false;
  if (QDir().mkpath(folder)) {
    QFile probe(folder + QStringLiteral("/permission_test"));
    if (probe.open(QIODevice::WriteOnly)) {
      probe.close();
      try {
        matchOwnerAndGroupOfItem(probe.fileName(), installedApplication);
        ok = true;
      } catch (const VantoUpdateInstallerException&) {}
    }
  }
  removeItem(folder);
  return ok;
}

VantoAppBundleReplacementExecutor::VantoAppBundleReplacementExecutor(
    std::shared_ptr<VantoAppBundleReplacementRelaunching> relauncher,
    std::shared_ptr<VantoAppBundleReplacementPermissionChecking> permissionChecker,
    std::shared_ptr<VantoAppBundleReplacementPrivilegeChecking> privilegeChecker,
    std::shared_ptr<VantoAppBundleReplacementOwnershipMatching> ownershipMatcher,
    DiagnosticLog diagnosticLog, std::shared_ptr<const VantoAppBundleUpdateValidating> validator)
    : relauncher_(std::move(relauncher)),
      permissionChecker_(permissionChecker
                             ? std::move(permissionChecker)
                             : std::make_shared<VantoAppBundleReplacementWriteProbe>()),
      privilegeChecker_(std::move(privilegeChecker)),
      ownershipMatcher_(ownershipMatcher
                            ? std::move(ownershipMatcher)
                            : std::make_shared<VantoAppBundleReplacementOwnershipMatcher>()),
      diagnosticLog_(diagnosticLog ? std::move(diagnosticLog) : DiagnosticLog(defaultLog)),
      validator_(validator ? std::move(validator)
                           : std::make_shared<VantoAppBundleCodeSignatureValidator>()) {}

VantoAppBundleReplacementResult VantoAppBundleReplacementExecutor::executeReplacement(
    const VantoAppBundleReplacementRequest& request) {
  try {
    return performReplacement(request);
  } catch (...) {
    if (isDirectoryNoFollow(request.installedApplicationURL))
      relauncher_->relaunchApplication(request.installedApplicationURL);
    throw;
  }
}

bool VantoAppBundleReplacementExecutor::moveItem(const QString& from, const QString& to) {
  const QByteArray source = QFile::encodeName(from);
  const QByteArray target = QFile::encodeName(to);
  if (::rename(source.constData(), target.constData()) == 0) return true;
  if (errno != EXDEV || existsNoFollow(to)) return false;
  std::error_code ec;
  fs::copy(source.toStdString(), target.toStdString(),
           fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
  if (ec) {
    removeItem(to);
    return false;
  }
  return removeItem(from);
}

VantoAppBundleReplacementResult VantoAppBundleReplacementExecutor::performReplacement(
    const VantoAppBundleReplacementRequest& request) {
  const QString& staged = request.stagedApplicationURL;
  const QString& installed = request.installedApplicationURL;
  if (!VantoAppBundleFileSafety::isRealDirectoryAppBundle(staged))
    throwInstallerError(C::replacementFailed);
  if (!isDirectoryNoFollow(installed)) throwInstallerError(C::replacementFailed);
  if (request.hostIdentity) validator_->validateAppBundle(staged, *request.hostIdentity);
  if (!permissionChecker_->destinationParentIsWritable(installed) &&
      !privilegeChecker_->processCanReplaceNonWritableDestination())
    throwInstallerError(C::destinationNotWritable);
  ownershipMatcher_->matchOwnerAndGroupOfItem(staged, installed);
  releaseStagedAppFromQuarantineIfPossible(staged);

  const QFileInfo installedInfo(installed);
  const QString backup = installedInfo.path() + u'/' + installedInfo.fileName() +
                         QStringLiteral(".vanto-update-backup-") + newUuidText();
  if (!moveItem(installed, backup)) throwInstallerError(C::replacementFailed);
  const auto restoreBackup = [&] {
    if (existsNoFollow(installed) && !removeItem(installed)) return;
    moveItem(backup, installed);
  };
  if (!moveItem(staged, installed)) {
    restoreBackup();
    throwInstallerError(C::replacementFailed);
  }
  if (!relauncher_->relaunchApplication(installed)) {
    restoreBackup();
    throwInstallerError(C::relaunchFailed);
  }
  cleanupAfterSuccessfulReplacement(backup, staged);
  return {installed, backup};
}

void VantoAppBundleReplacementExecutor::releaseStagedAppFromQuarantineIfPossible(
    const QString& staged) {
  std::optional<std::pair<QString, QString>> firstFailure;
  if (const auto failure = removeOriginAttributes(staged)) firstFailure.emplace(staged, *failure);
  if (!QFileInfo(staged).isReadable()) {
    if (!firstFailure)
      firstFailure.emplace(staged, QStringLiteral("unable to enumerate staged app bundle"));
  } else {
    for (const QString& item : deepContents(staged)) {
      const auto failure = removeOriginAttributes(item);
      if (failure && !firstFailure) firstFailure.emplace(item, *failure);
    }
  }
  if (firstFailure)
    diagnosticLog_(QStringLiteral("Failed to release quarantine at ") + staged +
                   QStringLiteral(": firstFailedItem=") + firstFailure->first +
                   QStringLiteral(" error=") + firstFailure->second);
}

std::optional<QString> VantoAppBundleReplacementExecutor::seamlessInstallerAttemptRoot(
    const QString& folder) {
  QString current = QDir::cleanPath(folder);
  std::optional<QString> candidate;
  for (int step = 0; step < 8; ++step) {
    const QString parent = QFileInfo(current).path();
    if (parent == current) return std::nullopt;
    if (QFileInfo(parent).fileName() == u"SeamlessInstaller") {
      candidate = current;
      break;
    }
    if (QFileInfo(current).fileName() == u"SeamlessInstaller") return std::nullopt;
    current = parent;
  }
  if (!candidate) return std::nullopt;
  const QString name = QFileInfo(*candidate).fileName();
  if (name.size() != 36 || !basis::Uuid::fromString(name)) return std::nullopt;
  return candidate;
}

void VantoAppBundleReplacementExecutor::cleanupAfterSuccessfulReplacement(const QString& backup,
                                                                          const QString& staged) {
  removeItem(backup);
  const QString holder = QFileInfo(staged).path();
  if (const auto attempt = seamlessInstallerAttemptRoot(holder)) {
    removeItem(*attempt);
    return;
  }
  const QDir dir(holder);
  // Hidden leftovers (a file manager's index files) do not keep the folder alive.
  if (dir.exists() &&
      dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).isEmpty())
    removeItem(holder);
}

} // namespace zentact
