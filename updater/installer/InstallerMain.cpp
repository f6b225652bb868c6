#include "updater/installer/InstallerMain.h"

#include "updater/installer/DetachedProcess.h"
#include "updater/installer/FailureReport.h"

#include "basis/time/Clock.h"
#include "basis/values/PropertyList.h"

#include <QFile>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace zentact {
namespace {

void writeLine(std::FILE* stream, const QString& text) {
  std::fputs((text + u'\n').toUtf8().constData(), stream);
  std::fflush(stream);
}

void waitForHost(std::int32_t pid) {
  if (pid <= 0) return;
  // EPERM: the host exists but belongs to another user; it still runs.
  while (::kill(pid, 0) == 0 || errno == EPERM)
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
}

} // namespace

VantoAppBundleLaunchdRelauncher::VantoAppBundleLaunchdRelauncher(
    std::shared_ptr<VantoAppBundleReplacementRelaunching> workspaceRelauncher,
    std::shared_ptr<VantoAppBundleReplacementPrivilegeChecking> privilegeChecker,
    std::optional<VantoAppBundleLaunchdUserContext> launchUserContext)
    : workspaceRelauncher_(std::move(workspaceRelauncher)),
      privilegeChecker_(std::move(privilegeChecker)),
      launchUserContext_(std::move(launchUserContext)) {}

bool VantoAppBundleLaunchdRelauncher::relaunchApplication(const QString& appBundlePath) {
  if (!privilegeChecker_->processCanReplaceNonWritableDestination() || !launchUserContext_)
    return workspaceRelauncher_->relaunchApplication(appBundlePath);
  const auto executable = bundleExecutablePath(appBundlePath);
  if (!executable) return false;
  const auto& user = *launchUserContext_;
  return spawnDetached({*executable}, ProcessUser{user.userIdentifier, user.groupIdentifier,
                                                  user.userName, user.homeDirectory});
}

void VantoLicensingUpdateInstallerMain::setFailureReportOwnerIfPossible(
    const QString& reportURL, const QByteArray& writtenBytes,
    const VantoAppBundleLaunchdUserContext& user) {
  const QByteArray path = QFile::encodeName(reportURL);
  if (path.isEmpty()) return;
  const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == writtenBytes.size();
  if (same) {
    QByteArray content(writtenBytes.size(), '\0');
    same = ::read(fd, content.data(), static_cast<size_t>(content.size())) == content.size() &&
           content == writtenBytes;
  }
  if (same) (void)!::fchown(fd, user.userIdentifier, user.groupIdentifier);
  ::close(fd);
}

void VantoLicensingUpdateInstallerMain::recordFailureReportIfPossible(
    const QString& errorText, const VantoLicensingUpdateInstallerArguments& arguments,
    std::FILE* err) {
  const VantoAppBundleUpdateFailureReportStore store;
  const basis::Date now = basis::SystemClock().now();
  try {
    if (arguments.failureReportURL) {
      store.writeFailureReport(errorText, *arguments.failureReportURL, now,
                               arguments.failureReportAttemptIdentifier);
      if (arguments.launchUserContext)
        setFailureReportOwnerIfPossible(
            *arguments.failureReportURL,
            VantoAppBundleUpdateFailureReportStore::encode(
                {errorText, now, arguments.failureReportAttemptIdentifier}),
            *arguments.launchUserContext);
    } else {
      store.writeFailureReportForBundle(errorText, arguments.hostIdentity.bundleIdentifier, now,
                                        arguments.failureReportAttemptIdentifier);
    }
  } catch (const std::exception& error) {
    writeLine(err,
              QStringLiteral("VantoLicensingUpdateInstaller could not record failure report: ") +
                  QString::fromUtf8(error.what()));
  }
}

int VantoLicensingUpdateInstallerMain::run(const QStringList& arguments,
                                           const std::vector<QByteArray>& trustedKeys,
                                           std::FILE* out, std::FILE* err) {
  if (arguments == QStringList{QStringLiteral("--check-runtime")}) {
    writeLine(out, QString::fromLatin1(kRuntimeCheckLine));
    return 0;
  }
  VantoLicensingUpdateInstallerArguments parsed;
  try {
    parsed = VantoLicensingUpdateInstallerArguments::parse(arguments);
  } catch (const VantoLicensingUpdateInstallerArgumentError& error) {
    writeLine(err, QStringLiteral("VantoLicensingUpdateInstaller failed: ") + error.message());
    return 1;
  }
  waitForHost(parsed.hostProcessIdentifier);

  auto relauncher = std::make_shared<VantoAppBundleLaunchdRelauncher>(
      std::make_shared<VantoAppBundleWorkspaceRelauncher>(),
      std::make_shared<VantoAppBundleReplacementProcessPrivilegeChecker>(),
      parsed.launchUserContext);
  VantoAppBundleReplacementExecutor executor(
      relauncher, nullptr, std::make_shared<VantoAppBundleReplacementProcessPrivilegeChecker>(),
      nullptr, nullptr,
      std::make_shared<VantoAppBundleCodeSignatureValidator>(
          VantoAppBundleCodeSignatureValidator::DiagnosticLog(), trustedKeys));
  const VantoAppBundleReplacementRequest request{parsed.stagedApplicationURL,
                                                 parsed.installedApplicationURL,
                                                 std::nullopt,
                                                 parsed.hostIdentity,
                                                 parsed.shouldRequestAuthorizationIfNeeded,
                                                 parsed.launchUserContext,
                                                 parsed.failureReportURL,
                                                 parsed.failureReportAttemptIdentifier};
  QString errorText;
  try {
    executor.executeReplacement(request);
    return 0;
  } catch (const VantoUpdateInstallerException& error) {
    errorText = error.error().caseName();
  } catch (const std::exception& error) {
    errorText = QString::fromUtf8(error.what());
  }
  recordFailureReportIfPossible(errorText, parsed, err);
  writeLine(err, QStringLiteral("VantoLicensingUpdateInstaller failed: ") + errorText);
  return 1;
}

int installerProgramMain(int argc, char** argv, const std::vector<QByteArray>& trustedKeys) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return VantoLicensingUpdateInstallerMain::run(arguments, trustedKeys);
}

} // namespace zentact
