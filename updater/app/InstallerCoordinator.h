#pragma once
// Carries one chosen update from its download to the moment another program takes over.
//
// - installUpdate, the package path: download a zip holding an installer package, unpack
//   it, and open the package with the desktop.
// - installAppBundleUpdate, the seamless path: download a zip holding the new application,
//   unpack it into a fresh attempt folder (named by a UUID), check that it holds exactly
//   one genuine application bundle, validate it, ask the user to confirm in the progress
//   window ("Ready to Install" / "Install and Relaunch"), then hand a replacement request
//   to the launcher service.
// - removeStaleInstallerAttempts deletes attempt folders older than ten minutes.
//
// Folders: the preferred installer folder is the user's Application Support folder +
// application name + subdirectory ("SeamlessInstaller" for the seamless path); the
// fallback is the temporary folder (+ name + subdirectory for the seamless path).
//
// Threads: the install tasks run on the global queue; everything that touches the
// progress window runs on the main thread (the window is watched through a QPointer).
// Failures are thrown (VantoUpdateInstallerException, basis::CancellationError); the
// coordinator shows no alert and holds nothing between calls. One install at a time:
// the update coordinator sees to that.

#include "updater/app/ProgressWindowPresenter.h"
#include "updater/installer/CodeSignatureValidator.h"
#include "updater/installer/DownloadClient.h"
#include "updater/installer/HelperClient.h"
#include "updater/installer/Requests.h"
#include "updater/installer/Unzipper.h"

#include "basis/tasks/Task.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

namespace zentact {

class VantoUpdateInstallerCoordinator {
public:
  using LaunchUserContextProvider = std::function<VantoAppBundleLaunchdUserContext()>;

  VantoUpdateInstallerCoordinator(std::shared_ptr<VantoUpdateInstallerNetworkClient> networkClient,
                                  std::shared_ptr<VantoUpdateArchiveUnzipping> unzipper,
                                  std::shared_ptr<VantoUpdateInstallerLaunching> launcher,
                                  std::shared_ptr<VantoAppBundleUpdateValidating> appBundleValidator,
                                  std::shared_ptr<VantoAppBundleReplacementLaunching> replacementLauncher,
                                  LaunchUserContextProvider launchUserContextProvider);

  // The path of the installer package that was opened. The window (if any) is closed
  // however the call ends.
  basis::Task<QString> installUpdate(VantoUpdateInstallerRequest request, QPointer<QWidget> progressWindow);

  // The replacement request that was handed over. On failure the window (if any) is
  // closed; on success it stays open for the caller. launchProgressHandler may be called
  // from any thread.
  basis::Task<VantoAppBundleReplacementRequest> installAppBundleUpdate(
      VantoAppBundleUpdateRequest request, QPointer<QWidget> progressWindow,
      LaunchProgressHandler launchProgressHandler);

  // The number of attempt folders deleted from the two staging roots.
  static int removeStaleInstallerAttempts(const QString& applicationName, const QString& installerSubdirectoryName,
                                          const QString& runningApplicationURL);
  // The same over given roots, for a given current time (seconds since the reference
  // date), with one line to log for each root something was removed from.
  static int removeStaleInstallerAttempts(const QStringList& roots, const QString& runningApplicationURL,
                                          double now, const std::function<void(const QString&)>& log);

  // <Application Support>/<applicationName>/<subdirectory>, links of the existing part resolved.
  static QString preferredInstallerFolder(const QString& applicationName, const QString& installerSubdirectoryName);
  static QStringList stagingRoots(const QString& applicationName, const QString& installerSubdirectoryName);

private:
  struct ArchivePlacement {
    QString archivePath;
    QString destinationFolderPath;
  };

  basis::Task<QByteArray> downloadArchive(QUrl primaryURL, std::optional<QUrl> fallbackURL,
                                          QPointer<QWidget> progressWindow);
  basis::Task<VantoUpdateDownloadResult> fetchArchive(QUrl url, QPointer<QWidget> progressWindow);
  // Download (with the fallback), the archive written to the first usable folder,
  // "Extracting update…", unpacked there, the archive removed.
  basis::Task<ArchivePlacement> downloadAndUnpack(QUrl archiveURL, std::optional<QUrl> fallbackArchiveURL,
                                                  QString archiveFileName, QStringList destinationFolders,
                                                  QPointer<QWidget> progressWindow);
  basis::Task<QString> runInstallUpdate(VantoUpdateInstallerRequest request, QPointer<QWidget> progressWindow);
  basis::Task<VantoAppBundleReplacementRequest> runInstallAppBundleUpdate(
      VantoAppBundleUpdateRequest request, QPointer<QWidget> progressWindow,
      LaunchProgressHandler launchProgressHandler);
  basis::Task<void> waitForReadyToInstallConfirmation(QPointer<QWidget> progressWindow);
  basis::Task<VantoAppBundleReplacementLaunchResult> launch(VantoAppBundleReplacementRequest request,
                                                            LaunchProgressHandler progressHandler);

  static ArchivePlacement writeArchiveToFirstUsableDestination(const QByteArray& data, const QString& archiveFileName,
                                                               const QStringList& destinationFolders);
  static QStringList archiveDestinationFolders(const QString& applicationName,
                                               const QString& installerSubdirectoryName, bool usesUniqueFolder);
  static QString findSingleAppBundle(const QString& attemptFolder);
  static void prepareFailureReportURLForFreshHandoff(const std::optional<QString>& reportURL);

  std::shared_ptr<VantoUpdateInstallerNetworkClient> networkClient_;
  std::shared_ptr<VantoUpdateArchiveUnzipping> unzipper_;
  std::shared_ptr<VantoUpdateInstallerLaunching> launcher_;
  std::shared_ptr<VantoAppBundleUpdateValidating> appBundleValidator_;
  std::shared_ptr<VantoAppBundleReplacementLaunching> replacementLauncher_;
  LaunchUserContextProvider launchUserContextProvider_;
  VantoUpdateProgressWindowPresenter progressPresenter_;
};

} // namespace zentact
