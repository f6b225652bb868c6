#pragma once
// The one object through which the application side of the updater reaches the update
// windows and the install machinery: the prompt, the progress window, the alerts, the
// package install and the seamless replacement through the launcher service. It wires
// those objects with the application's settings and adds three steps of its own: a feed
// entry becomes an install request, a "Downloading Update…" window opens before an
// install from a feed entry, and the clean-up of stale installer attempts runs three
// seconds after it is scheduled.
//
// Main thread only, but for the clean-up (on the global queue). The install operations
// catch nothing: every error of the installer coordinator reaches the caller, and the
// window they opened stays open for the caller to hide.

#include "updater/app/AlertPresenter.h"
#include "updater/app/InstallerCoordinator.h"
#include "updater/app/PromptPresenter.h"
#include "updater/app/ProgressWindowPresenter.h"

#include <memory>

namespace zentact {

class VantoLicensingUpdatesUIFacade {
public:
  // The application's wiring: the desktop opens URLs; downloads over the network layer;
  // the system unzipper; the launcher service embedded in the bundle, with 30 s
  // before and 15 s after the administrator prompt.
  VantoLicensingUpdatesUIFacade();
  VantoLicensingUpdatesUIFacade(std::shared_ptr<VantoUpdateProgressWindowPresenter> progressPresenter,
                                std::shared_ptr<VantoUpdateAlertPresenter> alertPresenter,
                                std::shared_ptr<VantoUpdateInstallerCoordinator> installerCoordinator,
                                std::shared_ptr<VantoUpdatePromptPresenter> promptPresenter);

  const std::shared_ptr<VantoUpdateProgressWindowPresenter>& progressPresenter() const { return progressPresenter_; }
  const std::shared_ptr<VantoUpdateAlertPresenter>& alertPresenter() const { return alertPresenter_; }
  const std::shared_ptr<VantoUpdateInstallerCoordinator>& installerCoordinator() const { return installerCoordinator_; }
  const std::shared_ptr<VantoUpdatePromptPresenter>& promptPresenter() const { return promptPresenter_; }

  bool presentUpdatePrompt(const VantoUpdatePromptInput& input, VantoUpdatePromptPresenter::ActionHandler onAction);
  void dismissUpdatePrompt();
  // The presenter's default window title.
  QWidget* showProgressWindow(const QString& title);
  // Always none.
  QWidget* hideProgressWindow(QWidget* window);
  void presentUnableToCheckForUpdatesAlert(bool offline, const basis::Bundle& localizationBundle);
  void presentDownloadFailedAlert(const basis::Bundle& localizationBundle, const std::optional<QString>& informativeText);
  void presentInstallationFailedAlert(const basis::Bundle& localizationBundle,
                                      const std::optional<QString>& informativeText);
  void presentManualUpdateAlert(const basis::Bundle& localizationBundle, const std::optional<QString>& informativeText,
                                const QUrl& manualUpdateURL, VantoUpdateManualUpdateFailurePhase failurePhase);
  void presentUpdateCancelledAlert(const basis::Bundle& localizationBundle);
  VantoUpdateManualCheckCompletionResult presentManualCheckCompletionAlert(
      const VantoUpdateManualCheckCompletionInput& input);
  basis::Task<QString> installUpdate(VantoUpdateInstallerRequest request, QPointer<QWidget> progressWindow);

  basis::Task<QString> installUpdate(std::optional<QUrl> archiveURL, std::optional<QUrl> fallbackArchiveURL,
                                     QString archiveFileName, QString installerFileName, QString applicationName,
                                     QString installerSubdirectoryName, QPointer<QWidget> progressWindow);
  basis::Task<QString> installUpdateFromFeed(FeedEntry feed, QString applicationName, basis::Bundle localizationBundle,
                                             QString defaultInstallerNameFormat, QString installerSubdirectoryName);
  basis::Task<VantoAppBundleReplacementRequest> installAppBundleUpdateFromFeed(
      FeedEntry feed, QString applicationName, basis::Bundle localizationBundle, QString installedApplicationURL,
      VantoAppBundleUpdateHostIdentity hostIdentity, std::optional<QString> helperExecutableURL,
      QString installerSubdirectoryName, std::optional<QString> failureReportAttemptIdentifier,
      LaunchProgressHandler launchProgressHandler);

  // Removes stale attempts three seconds from now, off the main thread; the running
  // application's location has its links resolved first. Nothing is reported.
  static void scheduleStaleInstallerAttemptRemoval(const QString& applicationName, const QString& runningApplicationURL,
                                                   const QString& installerSubdirectoryName);

  // The launcher service program the default wiring starts: embedded in the running
  // application's bundle (Contents/XPCServices/<service name>.xpc/Contents/MacOS).
  static QString launcherServiceExecutable();

private:
  QWidget* showDownloadingWindow(const basis::Bundle& localizationBundle);

  std::shared_ptr<VantoUpdateProgressWindowPresenter> progressPresenter_;
  std::shared_ptr<VantoUpdateAlertPresenter> alertPresenter_;
  std::shared_ptr<VantoUpdateInstallerCoordinator> installerCoordinator_;
  std::shared_ptr<VantoUpdatePromptPresenter> promptPresenter_;
};

} // namespace zentact
