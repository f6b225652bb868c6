#include "updater/app/UIFacade.h"

#include "updater/app/UpdaterStrings.h"
#include "updater/feedrun/FeedFacade.h"
#include "updater/installer/LauncherMessages.h"
#include "updater/installer/LauncherServiceMain.h"

#include "os/Workspace.h"

#include "basis/dispatch/DispatchQueue.h"
#include "basis/url/Url.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace zentact {

namespace {

QString downloadingTitle(const basis::Bundle& bundle) {
  return updaterString(bundle, QStringLiteral("Downloading Update…"));
}

} // namespace

QString VantoLicensingUpdatesUIFacade::launcherServiceExecutable() {
  // The running program is <bundle>/Contents/MacOS/<name>; the service is embedded in the
  // bundle, where it finds the application it serves (and checks its peer against it).
  const QString bundle = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../.."));
  const QString serviceName =
      VantoAppBundleInstallerLauncherServiceInfo::serviceName(basis::Bundle::main().bundleIdentifier());
  return bundle + QStringLiteral("/Contents/XPCServices/") + serviceName + QStringLiteral(".xpc/Contents/MacOS/") +
         QString::fromLatin1(kLauncherServiceExecutableName);
}

VantoLicensingUpdatesUIFacade::VantoLicensingUpdatesUIFacade()
    : VantoLicensingUpdatesUIFacade(
          std::make_shared<VantoUpdateProgressWindowPresenter>(),
          std::make_shared<VantoUpdateAlertPresenter>([](const QUrl& url) {
            const auto target = basis::Url::fromString(url.toString(QUrl::FullyEncoded));
            return target && os::sharedWorkspace()->openURL(*target);
          }),
          std::make_shared<VantoUpdateInstallerCoordinator>(
              std::make_shared<VantoUpdateURLSessionInstallerNetworkClient>(),
              std::make_shared<VantoUpdateSystemUnzipper>(),
              std::make_shared<VantoUpdateWorkspaceInstallerLauncher>(os::sharedWorkspace()),
              std::make_shared<VantoAppBundleCodeSignatureValidator>(defaultUpdateLog),
              std::make_shared<VantoAppBundleXPCUpdateHelperLauncher>(
                  std::make_shared<VantoAppBundleSocketLauncherServiceConnectionFactory>(launcherServiceExecutable()),
                  VantoAppBundleInstallerLauncherServiceInfo::serviceName(basis::Bundle::main().bundleIdentifier()),
                  30'000'000'000ULL, 15'000'000'000ULL),
              [] { return VantoAppBundleLaunchdUserContext::currentProcess(); }),
          std::make_shared<VantoUpdatePromptPresenter>()) {}

VantoLicensingUpdatesUIFacade::VantoLicensingUpdatesUIFacade(
    std::shared_ptr<VantoUpdateProgressWindowPresenter> progressPresenter,
    std::shared_ptr<VantoUpdateAlertPresenter> alertPresenter,
    std::shared_ptr<VantoUpdateInstallerCoordinator> installerCoordinator,
    std::shared_ptr<VantoUpdatePromptPresenter> promptPresenter)
    : progressPresenter_(std::move(progressPresenter)),
      alertPresenter_(std::move(alertPresenter)),
      installerCoordinator_(std::move(installerCoordinator)),
      promptPresenter_(std::move(promptPresenter)) {}

bool VantoLicensingUpdatesUIFacade::presentUpdatePrompt(const VantoUpdatePromptInput& input,
                                                        VantoUpdatePromptPresenter::ActionHandler onAction) {
  return promptPresenter_->presentUpdatePrompt(input, std::move(onAction));
}

void VantoLicensingUpdatesUIFacade::dismissUpdatePrompt() {
  promptPresenter_->dismissPrompt();
}

QWidget* VantoLicensingUpdatesUIFacade::showProgressWindow(const QString& title) {
  return progressPresenter_->showProgressWindow(title, std::nullopt);
}

QWidget* VantoLicensingUpdatesUIFacade::hideProgressWindow(QWidget* window) {
  progressPresenter_->hideProgressWindow(window);
  return nullptr;
}

void VantoLicensingUpdatesUIFacade::presentUnableToCheckForUpdatesAlert(bool offline, const basis::Bundle& bundle) {
  alertPresenter_->presentUnableToCheckForUpdatesAlert(offline, bundle);
}

void VantoLicensingUpdatesUIFacade::presentDownloadFailedAlert(const basis::Bundle& bundle,
                                                               const std::optional<QString>& informativeText) {
  alertPresenter_->presentDownloadFailedAlert(bundle, informativeText);
}

void VantoLicensingUpdatesUIFacade::presentInstallationFailedAlert(const basis::Bundle& bundle,
                                                                   const std::optional<QString>& informativeText) {
  alertPresenter_->presentInstallationFailedAlert(bundle, informativeText);
}

void VantoLicensingUpdatesUIFacade::presentManualUpdateAlert(const basis::Bundle& bundle,
                                                             const std::optional<QString>& informativeText,
                                                             const QUrl& manualUpdateURL,
                                                             VantoUpdateManualUpdateFailurePhase failurePhase) {
  alertPresenter_->presentManualUpdateAlert(bundle, informativeText, manualUpdateURL, failurePhase);
}

void VantoLicensingUpdatesUIFacade::presentUpdateCancelledAlert(const basis::Bundle& bundle) {
  alertPresenter_->presentUpdateCancelledAlert(bundle);
}

VantoUpdateManualCheckCompletionResult VantoLicensingUpdatesUIFacade::presentManualCheckCompletionAlert(
    const VantoUpdateManualCheckCompletionInput& input) {
  return alertPresenter_->presentManualCheckCompletionAlert(input);
}

basis::Task<QString> VantoLicensingUpdatesUIFacade::installUpdate(VantoUpdateInstallerRequest request,
                                                                  QPointer<QWidget> progressWindow) {
  return installerCoordinator_->installUpdate(std::move(request), std::move(progressWindow));
}

basis::Task<QString> VantoLicensingUpdatesUIFacade::installUpdate(std::optional<QUrl> archiveURL,
                                                                  std::optional<QUrl> fallbackArchiveURL,
                                                                  QString archiveFileName, QString installerFileName,
                                                                  QString applicationName,
                                                                  QString installerSubdirectoryName,
                                                                  QPointer<QWidget> progressWindow) {
  co_await basis::resumeOn(basis::DispatchQueue::main());
  VantoUpdateInstallerRequest request{std::move(archiveURL),      std::move(fallbackArchiveURL),
                                      std::move(archiveFileName), std::move(installerFileName),
                                      std::move(applicationName), std::move(installerSubdirectoryName)};
  co_return co_await installerCoordinator_->installUpdate(std::move(request), std::move(progressWindow));
}

QWidget* VantoLicensingUpdatesUIFacade::showDownloadingWindow(const basis::Bundle& localizationBundle) {
  return progressPresenter_->showProgressWindow(downloadingTitle(localizationBundle), std::nullopt);
}

basis::Task<QString> VantoLicensingUpdatesUIFacade::installUpdateFromFeed(FeedEntry feed, QString applicationName,
                                                                          basis::Bundle localizationBundle,
                                                                          QString defaultInstallerNameFormat,
                                                                          QString installerSubdirectoryName) {
  co_await basis::resumeOn(basis::DispatchQueue::main());
  VantoUpdateInstallerRequest request = VantoUpdateInstallerRequest::makeFromFeed(
      feed, applicationName, defaultInstallerNameFormat, installerSubdirectoryName);
  QPointer<QWidget> window = showDownloadingWindow(localizationBundle);
  co_return co_await installerCoordinator_->installUpdate(std::move(request), window);
}

basis::Task<VantoAppBundleReplacementRequest> VantoLicensingUpdatesUIFacade::installAppBundleUpdateFromFeed(
    FeedEntry feed, QString applicationName, basis::Bundle localizationBundle, QString installedApplicationURL,
    VantoAppBundleUpdateHostIdentity hostIdentity, std::optional<QString> helperExecutableURL,
    QString installerSubdirectoryName, std::optional<QString> failureReportAttemptIdentifier,
    LaunchProgressHandler launchProgressHandler) {
  co_await basis::resumeOn(basis::DispatchQueue::main());
  VantoAppBundleUpdateRequest request = VantoAppBundleUpdateRequest::makeFromFeed(
      feed, applicationName, installedApplicationURL, hostIdentity, helperExecutableURL, installerSubdirectoryName,
      failureReportAttemptIdentifier);
  QPointer<QWidget> window = showDownloadingWindow(localizationBundle);
  co_return co_await installerCoordinator_->installAppBundleUpdate(std::move(request), window,
                                                                   std::move(launchProgressHandler));
}

void VantoLicensingUpdatesUIFacade::scheduleStaleInstallerAttemptRemoval(const QString& applicationName,
                                                                         const QString& runningApplicationURL,
                                                                         const QString& installerSubdirectoryName) {
  QString path = runningApplicationURL;
  if (path.startsWith(QLatin1String("file:"))) path = QUrl(path).toLocalFile();
  path = QDir::cleanPath(path);
  const QString resolved = QFileInfo(path).canonicalFilePath();
  if (!resolved.isEmpty()) path = resolved;
  basis::DispatchQueue::global().asyncAfter(3.0, [applicationName, installerSubdirectoryName, path] {
    VantoUpdateInstallerCoordinator::removeStaleInstallerAttempts(applicationName, installerSubdirectoryName, path);
  });
}

} // namespace zentact
