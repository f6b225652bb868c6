#include "updater/app/InstallerCoordinator.h"

#include "updater/app/UpdaterStrings.h"
#include "updater/feedrun/FeedFacade.h"
#include "updater/installer/FailureReport.h"

#include "net/http/URLError.h"

#include "basis/bundle/Bundle.h"
#include "basis/defaults/StateFolders.h"
#include "basis/dispatch/DispatchQueue.h"
#include "basis/tasks/CheckedContinuation.h"
#include "basis/time/Date.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

#include <filesystem>
#include <mutex>
#include <stop_token>


namespace zentact {

namespace {

// The progress texts, from the main bundle's updater table. Built outside the
// coroutines (GCC 12 mishandles string literal macros inside coroutine bodies).
QString progressText(const char* english) {
  return updaterString(basis::Bundle::main(), QString::fromUtf8(english));
}

basis::Task<void> onMain(std::function<void()> work) {
  co_await basis::resumeOn(basis::DispatchQueue::main());
  work();
}

// Shows a state in the window, on the main thread.
basis::Task<void> showState(QPointer<QWidget> window, VantoUpdateProgressWindowState state) {
  co_await basis::resumeOn(basis::DispatchQueue::main());
  if (window) VantoUpdateProgressWindowPresenter().updateProgressWindow(window, state);
}

// A state with a headline only (unknown progress).
VantoUpdateProgressWindowState headline(const char* english) {
  return {progressText(english), std::nullopt, std::nullopt};
}

void closeWindowLater(QPointer<QWidget> window) {
  basis::DispatchQueue::main().async([window] {
    if (window) VantoUpdateProgressWindowPresenter().hideProgressWindow(window);
  });
}

// Whether late download reports still belong to a running download.
struct VantoUpdateProgressToken {
  std::mutex lock;
  bool active = true;
};

// The user's "Install and Relaunch", or the task's cancellation: the first one wins.
struct VantoUpdateReadyInstallConfirmation {
  std::mutex lock;
  std::optional<basis::CheckedContinuation<bool>> continuation;
  bool resolved = false;

  void setContinuation(basis::CheckedContinuation<bool> waiter) {
    {
      std::lock_guard guard(lock);
      if (!resolved) {
        continuation = std::move(waiter);
        return;
      }
    }
    // Resolved before anyone waited: only a cancellation can do that.
    waiter.resumeThrowing(std::make_exception_ptr(basis::CancellationError()));
  }

  void resolve(std::exception_ptr error) {
    std::optional<basis::CheckedContinuation<bool>> waiter;
    {
      std::lock_guard guard(lock);
      if (resolved) return;
      resolved = true;
      waiter = std::move(continuation);
      continuation.reset();
    }
    if (!waiter) return;
    if (error)
      waiter->resumeThrowing(error);
    else
      waiter->resume(true);
  }

  bool isResolved() {
    std::lock_guard guard(lock);
    return resolved;
  }
};

[[noreturn]] void fail(VantoUpdateInstallerError::Case c) {
  throwInstallerError(c);
}

QString attemptFolderName() {
  return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Standardized, links resolved; the text as given when it does not exist.
QString resolvedPath(const QString& pathOrURL) {
  QString path = pathOrURL;
  if (path.startsWith(QLatin1String("file:"))) path = QUrl(path).toLocalFile();
  path = QDir::cleanPath(path);
  const QString canonical = QFileInfo(path).canonicalFilePath();
  return canonical.isEmpty() ? path : canonical;
}

bool isUUIDName(const QString& name) {
  return name.size() == 36 && !QUuid::fromString(name).isNull();
}

} // namespace

VantoUpdateInstallerCoordinator::VantoUpdateInstallerCoordinator(
    std::shared_ptr<VantoUpdateInstallerNetworkClient> networkClient,
    std::shared_ptr<VantoUpdateArchiveUnzipping> unzipper, std::shared_ptr<VantoUpdateInstallerLaunching> launcher,
    std::shared_ptr<VantoAppBundleUpdateValidating> appBundleValidator,
    std::shared_ptr<VantoAppBundleReplacementLaunching> replacementLauncher,
    LaunchUserContextProvider launchUserContextProvider)
    : networkClient_(std::move(networkClient)),
      unzipper_(std::move(unzipper)),
      launcher_(std::move(launcher)),
      appBundleValidator_(std::move(appBundleValidator)),
      replacementLauncher_(std::move(replacementLauncher)),
      launchUserContextProvider_(std::move(launchUserContextProvider)) {}

QString VantoUpdateInstallerCoordinator::preferredInstallerFolder(const QString& applicationName,
                                                                  const QString& installerSubdirectoryName) {
  QString support = basis::dataRoot() + QStringLiteral("/Application Support");
  if (!QFileInfo::exists(support)) support = QDir::tempPath();
  return resolvedPath(support) + u'/' + applicationName + u'/' + installerSubdirectoryName;
}

QStringList VantoUpdateInstallerCoordinator::stagingRoots(const QString& applicationName,
                                                          const QString& installerSubdirectoryName) {
  return {preferredInstallerFolder(applicationName, installerSubdirectoryName),
          QDir::tempPath() + u'/' + applicationName + u'/' + installerSubdirectoryName};
}

QStringList VantoUpdateInstallerCoordinator::archiveDestinationFolders(const QString& applicationName,
                                                                       const QString& installerSubdirectoryName,
                                                                       bool usesUniqueFolder) {
  if (!usesUniqueFolder)
    return {preferredInstallerFolder(applicationName, installerSubdirectoryName), QDir::tempPath()};
  return {preferredInstallerFolder(applicationName, installerSubdirectoryName) + u'/' + attemptFolderName(),
          QDir::tempPath() + u'/' + applicationName + u'/' + installerSubdirectoryName + u'/' + attemptFolderName()};
}

VantoUpdateInstallerCoordinator::ArchivePlacement VantoUpdateInstallerCoordinator::writeArchiveToFirstUsableDestination(
    const QByteArray& data, const QString& archiveFileName, const QStringList& destinationFolders) {
  if (archiveFileName.isEmpty()) fail(VantoUpdateInstallerError::Case::writeFailed);
  for (const QString& folder : destinationFolders) {
    const QString target = folder + u'/' + archiveFileName;
    std::error_code ignored;
    std::filesystem::remove_all(target.toStdString(), ignored);
    if (!QDir().mkpath(folder)) continue;
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) continue;
    return {target, folder};
  }
  fail(VantoUpdateInstallerError::Case::writeFailed);
}

QString VantoUpdateInstallerCoordinator::findSingleAppBundle(const QString& attemptFolder) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::recursive_directory_iterator it(attemptFolder.toStdString(), error);
  if (error) fail(VantoUpdateInstallerError::Case::invalidArchive);
  QStringList bundles;
  for (const fs::recursive_directory_iterator end; it != end; it.increment(error)) {
    if (error) fail(VantoUpdateInstallerError::Case::invalidArchive);
    const QString name = QString::fromStdString(it->path().filename().string());
    if (name.startsWith(u'.')) {
      it.disable_recursion_pending();
      continue;
    }
    if (!name.endsWith(QLatin1String(".app"), Qt::CaseInsensitive)) continue;
    // A package is not descended into, whatever it turns out to be.
    it.disable_recursion_pending();
    if (auto bundle = VantoAppBundleFileSafety::realDirectoryAppBundle(QString::fromStdString(it->path().string()),
                                                                      attemptFolder))
      bundles << *bundle;
  }
  if (bundles.isEmpty()) fail(VantoUpdateInstallerError::Case::noAppBundleFound);
  if (bundles.size() > 1) fail(VantoUpdateInstallerError::Case::multipleAppBundlesFound);
  return bundles.first();
}

void VantoUpdateInstallerCoordinator::prepareFailureReportURLForFreshHandoff(const std::optional<QString>& reportURL) {
  if (!reportURL) return;
  std::error_code ignored;
  std::filesystem::remove_all(reportURL->toStdString(), ignored);
  if (std::filesystem::symlink_status(reportURL->toStdString(), ignored).type() !=
      std::filesystem::file_type::not_found)
    fail(VantoUpdateInstallerError::Case::replacementLaunchFailed);
  QDir().mkpath(QFileInfo(*reportURL).absolutePath());
}

basis::Task<VantoUpdateDownloadResult> VantoUpdateInstallerCoordinator::fetchArchive(QUrl url,
                                                                                    QPointer<QWidget> progressWindow) {
  const bool hasWindow = !progressWindow.isNull();
  const QString downloading = progressText("Downloading update…");
  if (hasWindow) {
    const VantoUpdateProgressWindowState preparing{downloading, progressText("Preparing download…"), 0.0};
    co_await showState(progressWindow, preparing);
  }
  auto token = std::make_shared<VantoUpdateProgressToken>();
  VantoUpdateInstallerNetworkClient::ProgressHandler handler;
  if (hasWindow)
    handler = [token, progressWindow, downloading](const VantoUpdateInstallerDownloadProgress& progress) {
      basis::DispatchQueue::main().async([token, progressWindow, downloading, progress] {
        if (!progressWindow) return;
        {
          std::lock_guard guard(token->lock);
          if (!token->active) return;
        }
        VantoUpdateProgressWindowPresenter().updateProgressWindow(
            progressWindow, {downloading, progress.statusText(), progress.progressFraction()});
      });
    };

  // The download is cancelled with the task; a cancellation arriving before the client
  // answered its cancel function is applied as soon as it does.
  struct Cancel {
    std::mutex lock;
    std::function<void()> cancel;
    bool requested = false;
  };
  auto cancel = std::make_shared<Cancel>();
  const std::stop_token stop = co_await basis::currentStopToken();
  std::stop_callback onStop(stop, [cancel] {
    std::function<void()> f;
    {
      std::lock_guard guard(cancel->lock);
      cancel->requested = true;
      f = cancel->cancel;
    }
    if (f) f();
  });
  auto client = networkClient_;
  auto start = [client, url, handler, cancel](basis::CheckedContinuation<VantoUpdateDownloadResult> c) {
    const auto basisURL = basis::Url::fromString(url.toString(QUrl::FullyEncoded));
    if (!basisURL) {
      VantoUpdateDownloadResult failed;
      failed.error = net::makeURLError(net::URLError::BadURL, url.toString());
      c.resume(failed);
      return;
    }
    auto f = client->data(*basisURL, handler, [c](const VantoUpdateDownloadResult& r) { c.resume(r); });
    bool requested = false;
    {
      std::lock_guard guard(cancel->lock);
      cancel->cancel = f;
      requested = cancel->requested;
    }
    if (requested && f) f();
  };
  VantoUpdateDownloadResult result;
  std::exception_ptr failure;
  try {
    result = co_await basis::withCheckedContinuation<VantoUpdateDownloadResult>(std::move(start));
  } catch (...) {
    failure = std::current_exception();
  }
  {
    std::lock_guard guard(token->lock);
    token->active = false;
  }
  if (failure) std::rethrow_exception(failure);
  co_return result;
}

basis::Task<QByteArray> VantoUpdateInstallerCoordinator::downloadArchive(QUrl primaryURL, std::optional<QUrl> fallbackURL,
                                                                         QPointer<QWidget> progressWindow) {
  // A failed download never leads to the fallback when it was a cancellation; any other
  // failure (a status outside 200–299 too) does.
  auto judge = [](const VantoUpdateDownloadResult& r) -> bool {
    if (r.error) {
      if (r.error->code() == net::URLError::Cancelled) throw basis::CancellationError();
      return false;
    }
    // No status: not an HTTP response, accepted as it is.
    return r.statusCode == 0 || (r.statusCode >= 200 && r.statusCode <= 299);
  };
  VantoUpdateDownloadResult primary = co_await fetchArchive(primaryURL, progressWindow);
  if (judge(primary)) co_return primary.data;
  if (!fallbackURL) fail(VantoUpdateInstallerError::Case::downloadFailed);
  VantoUpdateDownloadResult fallback = co_await fetchArchive(*fallbackURL, progressWindow);
  if (judge(fallback)) co_return fallback.data;
  fail(VantoUpdateInstallerError::Case::downloadFailed);
}

basis::Task<VantoUpdateInstallerCoordinator::ArchivePlacement> VantoUpdateInstallerCoordinator::downloadAndUnpack(
    QUrl archiveURL, std::optional<QUrl> fallbackArchiveURL, QString archiveFileName, QStringList destinationFolders,
    QPointer<QWidget> progressWindow) {
  const bool hasWindow = !progressWindow.isNull();
  const QByteArray data = co_await downloadArchive(archiveURL, fallbackArchiveURL, progressWindow);
  const ArchivePlacement placement = writeArchiveToFirstUsableDestination(data, archiveFileName, destinationFolders);
  if (hasWindow) {
    const auto extracting = headline("Extracting update…");
    co_await showState(progressWindow, extracting);
  }
  if (!unzipper_->unzip(placement.archivePath, placement.destinationFolderPath))
    fail(VantoUpdateInstallerError::Case::unzipFailed);
  // The unpacked files are what is kept; a leftover archive does no harm.
  QFile::remove(placement.archivePath);
  co_return placement;
}

basis::Task<QString> VantoUpdateInstallerCoordinator::installUpdate(VantoUpdateInstallerRequest request,
                                                                    QPointer<QWidget> progressWindow) {
  std::exception_ptr failure;
  QString path;
  try {
    path = co_await runInstallUpdate(std::move(request), progressWindow);
  } catch (...) {
    failure = std::current_exception();
  }
  if (progressWindow) closeWindowLater(progressWindow);
  if (failure) std::rethrow_exception(failure);
  co_return path;
}

basis::Task<QString> VantoUpdateInstallerCoordinator::runInstallUpdate(VantoUpdateInstallerRequest request,
                                                                       QPointer<QWidget> progressWindow) {
  co_await basis::resumeOn(basis::DispatchQueue::global());
  const bool hasWindow = !progressWindow.isNull();
  if (!request.archiveURL) fail(VantoUpdateInstallerError::Case::missingArchiveURL);
  const ArchivePlacement placement = co_await downloadAndUnpack(
      *request.archiveURL, request.fallbackArchiveURL, request.archiveFileName,
      archiveDestinationFolders(request.applicationName, request.installerSubdirectoryName, false), progressWindow);
  if (hasWindow) {
    const auto opening = headline("Opening installer…");
    co_await showState(progressWindow, opening);
  }
  const QString installer = placement.destinationFolderPath + u'/' + request.installerFileName;
  bool opened = false;
  auto open = [this, &opened, installer] { opened = launcher_->openInstaller(installer); };
  co_await onMain(std::move(open));
  if (!opened) fail(VantoUpdateInstallerError::Case::launchFailed);
  co_return installer;
}

basis::Task<VantoAppBundleReplacementRequest> VantoUpdateInstallerCoordinator::installAppBundleUpdate(
    VantoAppBundleUpdateRequest request, QPointer<QWidget> progressWindow, LaunchProgressHandler launchProgressHandler) {
  std::exception_ptr failure;
  std::optional<VantoAppBundleReplacementRequest> handedOver;
  try {
    handedOver = co_await runInstallAppBundleUpdate(std::move(request), progressWindow, std::move(launchProgressHandler));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    if (progressWindow) closeWindowLater(progressWindow);
    std::rethrow_exception(failure);
  }
  co_return std::move(*handedOver);
}

basis::Task<void> VantoUpdateInstallerCoordinator::waitForReadyToInstallConfirmation(QPointer<QWidget> progressWindow) {
  if (progressWindow.isNull()) co_return;
  auto confirmation = std::make_shared<VantoUpdateReadyInstallConfirmation>();
  const std::stop_token stop = co_await basis::currentStopToken();
  std::stop_callback onCancel(stop, [confirmation] {
    confirmation->resolve(std::make_exception_ptr(basis::CancellationError()));
  });
  const QString ready = progressText("Ready to Install");
  const QString buttonTitle = progressText("Install and Relaunch");
  auto start = [confirmation, progressWindow, ready, buttonTitle](basis::CheckedContinuation<bool> c) {
    confirmation->setContinuation(std::move(c));
    basis::DispatchQueue::main().async([confirmation, progressWindow, ready, buttonTitle] {
      if (confirmation->isResolved()) return;
      if (progressWindow) {
        VantoUpdateProgressWindowPresenter().updateProgressWindow(progressWindow, {ready, std::nullopt, 1.0});
        if (auto* button = findProgressWindowPart<VantoUpdateProgressActionButton>(
                progressWindow, VantoUpdateProgressWindowIdentifiers::actionButton)) {
          button->setText(buttonTitle);
          button->actionHandler = [confirmation] { confirmation->resolve(nullptr); };
          button->show();
          button->setEnabled(true);
          button->adjustSize();
        }
        QApplication::alert(progressWindow);
      }
    });
  };
  co_await basis::withCheckedContinuation<bool>(std::move(start));
}

basis::Task<VantoAppBundleReplacementLaunchResult> VantoUpdateInstallerCoordinator::launch(
    VantoAppBundleReplacementRequest request, LaunchProgressHandler progressHandler) {
  auto launcher = replacementLauncher_;
  auto start = [launcher, request, progressHandler](basis::CheckedContinuation<VantoAppBundleReplacementLaunchResult> c) {
    launcher->launchReplacement(request, progressHandler,
                                [c](const VantoAppBundleReplacementLaunchResult& r) { c.resume(r); });
  };
  co_return co_await basis::withCheckedContinuation<VantoAppBundleReplacementLaunchResult>(std::move(start));
}

basis::Task<VantoAppBundleReplacementRequest> VantoUpdateInstallerCoordinator::runInstallAppBundleUpdate(
    VantoAppBundleUpdateRequest request, QPointer<QWidget> progressWindow, LaunchProgressHandler launchProgressHandler) {
  co_await basis::resumeOn(basis::DispatchQueue::global());
  const bool hasWindow = !progressWindow.isNull();
  if (!request.archiveURL) fail(VantoUpdateInstallerError::Case::missingArchiveURL);
  if (!request.helperExecutableURL || !QFileInfo(*request.helperExecutableURL).isFile() ||
      !QFileInfo(*request.helperExecutableURL).isExecutable())
    fail(VantoUpdateInstallerError::Case::replacementHelperUnavailable);

  const ArchivePlacement placement = co_await downloadAndUnpack(
      *request.archiveURL, request.fallbackArchiveURL, request.archiveFileName,
      archiveDestinationFolders(request.applicationName, request.installerSubdirectoryName, true), progressWindow);
  if (hasWindow) {
    const auto verifying = headline("Verifying update…");
    co_await showState(progressWindow, verifying);
  }

  const QString bundle = findSingleAppBundle(placement.destinationFolderPath);
  appBundleValidator_->validateAppBundle(bundle, request.hostIdentity);

  VantoAppBundleReplacementRequest replacement;
  replacement.stagedApplicationURL = bundle;
  replacement.installedApplicationURL = request.installedApplicationURL;
  replacement.helperExecutableURL = request.helperExecutableURL;
  replacement.hostIdentity = request.hostIdentity;
  replacement.shouldRequestAuthorizationIfNeeded = true;
  replacement.launchUserContext = launchUserContextProvider_();
  replacement.failureReportURL = VantoAppBundleUpdateFailureReportStore().reportURL(request.hostIdentity.bundleIdentifier);
  replacement.failureReportAttemptIdentifier = request.failureReportAttemptIdentifier;

  co_await waitForReadyToInstallConfirmation(progressWindow);
  if (hasWindow) {
    const auto preparing = headline("Preparing to install…");
    co_await showState(progressWindow, preparing);
  }
  prepareFailureReportURLForFreshHandoff(replacement.failureReportURL);

  const VantoAppBundleReplacementLaunchResult result = co_await launch(replacement, launchProgressHandler);
  using Kind = VantoAppBundleReplacementLaunchResult::Kind;
  using Case = VantoUpdateInstallerError::Case;
  VantoUpdateInstallerError error;
  switch (result.kind) {
    case Kind::launched:
      co_return replacement;
    case Kind::helperUnavailable:
      error = VantoUpdateInstallerError(Case::replacementHelperUnavailable);
      break;
    case Kind::launchFailed:
      error = VantoUpdateInstallerError(Case::replacementHelperLaunchFailed);
      error.diagnostic = result.diagnostic;
      break;
    case Kind::protocolFailure:
      error = VantoUpdateInstallerError(Case::replacementHelperProtocolFailure);
      error.diagnostic = result.diagnostic;
      break;
    case Kind::authorizationDenied:
      error = VantoUpdateInstallerError(Case::authorizationDenied);
      error.status = result.status;
      break;
    case Kind::authorizationCancelled:
      error = VantoUpdateInstallerError(Case::authorizationCancelled);
      error.status = result.status;
      break;
    case Kind::timedOut:
      error = VantoUpdateInstallerError(Case::replacementHelperLaunchTimedOut);
      error.phase = result.phase;
      break;
  }
  throw VantoUpdateInstallerException(error);
}

int VantoUpdateInstallerCoordinator::removeStaleInstallerAttempts(const QString& applicationName,
                                                                  const QString& installerSubdirectoryName,
                                                                  const QString& runningApplicationURL) {
  return removeStaleInstallerAttempts(stagingRoots(applicationName, installerSubdirectoryName), runningApplicationURL,
                                      basis::Date::now().secondsSinceReferenceDate(), defaultUpdateLog);
}

int VantoUpdateInstallerCoordinator::removeStaleInstallerAttempts(const QStringList& roots,
                                                                  const QString& runningApplicationURL, double now,
                                                                  const std::function<void(const QString&)>& log) {
  const QString running = resolvedPath(runningApplicationURL);
  const double cutoff = now - 600;
  int total = 0;
  for (const QString& root : roots) {
    const QDir dir(root);
    if (!dir.exists()) continue;
    int removed = 0;
    const QFileInfoList children =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& child : children) {
      if (!isUUIDName(child.fileName())) continue;
      if (child.isSymLink() || !child.isDir()) continue;
      QDateTime date = child.birthTime();
      if (!date.isValid()) date = child.lastModified();
      if (!date.isValid()) continue;
      const double seconds = date.toMSecsSinceEpoch() / 1000.0 - 978307200.0;
      if (seconds > cutoff) continue;
      const QString path = resolvedPath(child.absoluteFilePath());
      if (path == running || running.startsWith(path + u'/')) continue;
      if (QDir(path).removeRecursively()) ++removed;
    }
    if (removed > 0) {
      total += removed;
      const QString line = QStringLiteral("Removed ") + QString::number(removed) +
                           QStringLiteral(" stale installer attempt folders from ") + root + u'.';
      if (log) log(line);
    }
  }
  return total;
}

} // namespace zentact
