// The installer coordinator with its tools replaced: a scripted network, an unzipper that
// lays out files, a validator and a launcher that answer as told.

#include "UpdaterAppTestSupport.h"

#include "updater/app/InstallerCoordinator.h"
#include "updater/installer/FailureReport.h"

#include "net/http/URLError.h"

#include "basis/defaults/StateFolders.h"
#include "basis/dispatch/TestLoop.h"
#include "basis/tasks/TaskHandle.h"
#include "basis/testing/TestSupport.h"
#include "basis/time/Date.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QUuid>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>

using namespace zentact;

namespace {

using Case = VantoUpdateInstallerError::Case;

struct ScriptedNetwork final : VantoUpdateInstallerNetworkClient {
  std::map<QString, VantoUpdateDownloadResult> answers;
  QStringList requested;
  // Reports sent after the answer, as a late report would arrive.
  bool reportLate = false;
  ProgressHandler lastHandler;

  std::function<void()> data(const basis::Url& url, Completion completion) override {
    return data(url, {}, std::move(completion));
  }
  std::function<void()> data(const basis::Url& url, ProgressHandler progress, Completion completion) override {
    requested << url.absoluteString();
    lastHandler = progress;
    const auto it = answers.find(url.absoluteString());
    VantoUpdateDownloadResult result;
    if (it == answers.end())
      result.error = net::makeURLError(net::URLError::CannotConnectToHost);
    else
      result = it->second;
    if (progress && !reportLate) progress(VantoUpdateInstallerDownloadProgress(result.data.size() / 2, result.data.size()));
    completion(result);
    return [] {};
  }
};

VantoUpdateDownloadResult answer(int status, QByteArray data = "zip") {
  VantoUpdateDownloadResult r;
  r.statusCode = status;
  r.data = std::move(data);
  return r;
}

// Lays out the files the test wants in the destination; "name/" is a folder,
// "name->target" a link.
struct LayoutUnzipper final : VantoUpdateArchiveUnzipping {
  QStringList layout;
  bool succeeds = true;
  QString lastDestination;
  bool unzip(const QString& archivePath, const QString& destinationPath) override {
    EXPECT_TRUE(QFile::exists(archivePath));
    lastDestination = destinationPath;
    for (const QString& item : layout) {
      const QString path = destinationPath + u'/' + item.section(u"->"_qs, 0, 0);
      if (item.contains(u"->"_qs))
        QFile::link(item.section(u"->"_qs, 1), path.chopped(path.endsWith(u'/') ? 1 : 0));
      else if (item.endsWith(u'/'))
        QDir().mkpath(path);
      else {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
      }
    }
    return succeeds;
  }
};

struct RecordingOpener final : VantoUpdateInstallerLaunching {
  QStringList opened;
  bool onMainThread = false;
  bool openInstaller(const QString& path) override {
    opened << path;
    onMainThread = basis::DispatchQueue::main().isCurrent();
    return true;
  }
};

struct ScriptedValidator final : VantoAppBundleUpdateValidating {
  mutable QStringList validated;
  std::optional<Case> rejection;
  void validateAppBundle(const QString& path, const VantoAppBundleUpdateHostIdentity&) const override {
    validated << path;
    if (rejection) throwInstallerError(*rejection);
  }
};

struct ScriptedLaunch final : VantoAppBundleReplacementLaunching {
  VantoAppBundleReplacementLaunchResult result = VantoAppBundleReplacementLaunchResult::launched();
  std::vector<VantoAppBundleReplacementRequest> requests;
  void launchReplacement(const VantoAppBundleReplacementRequest& request, LaunchProgressHandler progress,
                         Completion completion) override {
    requests.push_back(request);
    if (progress) progress(VantoAppBundleInstallerLaunchProgress::handoffStarted());
    completion(result);
  }
};

template <class T>
struct Outcome {
  bool done = false;
  std::optional<T> value;
  std::exception_ptr error;

  std::optional<Case> installerError() const {
    try {
      if (error) std::rethrow_exception(error);
    } catch (const VantoUpdateInstallerException& e) {
      return e.error().errorCase;
    } catch (...) {
    }
    return std::nullopt;
  }
  bool cancelled() const {
    try {
      if (error) std::rethrow_exception(error);
    } catch (const basis::CancellationError&) {
      return true;
    } catch (...) {
    }
    return false;
  }
};

template <class T>
basis::Task<void> capture(basis::Task<T> task, Outcome<T>* outcome) {
  try {
    outcome->value = co_await std::move(task);
  } catch (...) {
    outcome->error = std::current_exception();
  }
  outcome->done = true;
}

struct InstallerCoordinator : ::testing::Test {
  void SetUp() override {
    apptest::ensureApplication();
    QDir().mkpath(basis::dataRoot() + u"/Application Support"_qs);
    appName = u"Zentact-"_qs + QUuid::createUuid().toString(QUuid::Id128).left(8);
    helper = basis::testing::makeTempDir(u"helper"_qs) + u"/VantoLicensingUpdateInstaller"_qs;
    QFile f(helper);
    f.open(QIODevice::WriteOnly);
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  basis::TestLoop loop;
  std::shared_ptr<ScriptedNetwork> network = std::make_shared<ScriptedNetwork>();
  std::shared_ptr<LayoutUnzipper> unzipper = std::make_shared<LayoutUnzipper>();
  std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
  std::shared_ptr<ScriptedValidator> validator = std::make_shared<ScriptedValidator>();
  std::shared_ptr<ScriptedLaunch> launcher = std::make_shared<ScriptedLaunch>();
  VantoUpdateInstallerCoordinator coordinator{network, unzipper, opener, validator, launcher,
                                              [] { return VantoAppBundleLaunchdUserContext{501, 20, u"ada"_qs, u"/home/ada"_qs}; }};
  QString appName;
  QString helper;

  VantoAppBundleUpdateRequest seamless() {
    VantoAppBundleUpdateRequest r;
    r.archiveURL = QUrl(u"https://updates.example.invalid/Zentact-4.0.zip"_qs);
    r.archiveFileName = u"Zentact-4.0.zip"_qs;
    r.applicationName = appName;
    r.installedApplicationURL = u"/opt/Zentact.app"_qs;
    r.hostIdentity.bundleIdentifier = u"com.ostrel.test."_qs + appName;
    r.helperExecutableURL = helper;
    r.installerSubdirectoryName = u"SeamlessInstaller"_qs;
    r.failureReportAttemptIdentifier = u"attempt-1"_qs;
    return r;
  }

  Outcome<VantoAppBundleReplacementRequest> runSeamless(VantoAppBundleUpdateRequest request, QWidget* window = nullptr) {
    Outcome<VantoAppBundleReplacementRequest> outcome;
    auto handle = basis::detach(capture(coordinator.installAppBundleUpdate(std::move(request), window, {}), &outcome),
                                basis::DispatchQueue::main());
    EXPECT_TRUE(loop.runUntil([&] { return outcome.done; }, 60));
    return outcome;
  }

  Outcome<QString> runLegacy(VantoUpdateInstallerRequest request, QWidget* window = nullptr) {
    Outcome<QString> outcome;
    auto handle = basis::detach(capture(coordinator.installUpdate(std::move(request), window), &outcome),
                                basis::DispatchQueue::main());
    EXPECT_TRUE(loop.runUntil([&] { return outcome.done; }, 60));
    return outcome;
  }
};

TEST_F(InstallerCoordinator, ThePackagePathFallsBackAndOpensTheInstaller) {
  const QString primary = u"https://updates.example.invalid/a.zip"_qs;
  const QString fallback = u"https://mirror.example.invalid/a.zip"_qs;
  network->answers[primary] = answer(404, "not found");
  network->answers[fallback] = answer(200);
  unzipper->layout = {u"Zentact Installer.pkg"_qs};
  VantoUpdateInstallerRequest request{QUrl(primary), QUrl(fallback), u"a.zip"_qs, u"Zentact Installer.pkg"_qs, appName,
                                      u"Installer"_qs};
  QPointer<QWidget> window = VantoUpdateProgressWindowPresenter().showProgressWindow(u"Downloading…"_qs);
  const auto outcome = runLegacy(request, window);
  ASSERT_FALSE(outcome.error);
  EXPECT_EQ(network->requested, (QStringList{primary, fallback}));
  EXPECT_EQ(*outcome.value, VantoUpdateInstallerCoordinator::preferredInstallerFolder(appName, u"Installer"_qs) +
                                u"/Zentact Installer.pkg"_qs);
  EXPECT_EQ(opener->opened, QStringList{*outcome.value});
  EXPECT_TRUE(opener->onMainThread);
  EXPECT_FALSE(QFile::exists(unzipper->lastDestination + u"/a.zip"_qs)) << "the archive is removed";
  loop.drain();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull()) << "the window is closed";
}

TEST_F(InstallerCoordinator, DownloadFailuresAndCancellation) {
  const QString primary = u"https://updates.example.invalid/a.zip"_qs;
  struct Row {
    const char* why;
    std::optional<VantoUpdateDownloadResult> primaryAnswer;
    bool withURL;
    std::optional<Case> expected;
    bool cancelled;
  };
  VantoUpdateDownloadResult cancelledAnswer;
  cancelledAnswer.error = net::makeURLError(net::URLError::Cancelled);
  const Row rows[] = {
      {"no archive URL", answer(200), false, Case::missingArchiveURL, false},
      {"404 and no fallback", answer(404), true, Case::downloadFailed, false},
      {"a transport error", std::nullopt, true, Case::downloadFailed, false},
      {"a cancelled download never tries the fallback", cancelledAnswer, true, std::nullopt, true},
  };
  for (const Row& row : rows) {
    network->requested.clear();
    network->answers.clear();
    if (row.primaryAnswer) network->answers[primary] = *row.primaryAnswer;
    VantoUpdateInstallerRequest request{row.withURL ? std::optional<QUrl>(QUrl(primary)) : std::nullopt,
                                        row.cancelled ? std::optional<QUrl>(QUrl(u"https://m.invalid/a.zip"_qs)) : std::nullopt,
                                        u"a.zip"_qs, u"I.pkg"_qs, appName, u"Installer"_qs};
    const auto outcome = runLegacy(request);
    EXPECT_EQ(outcome.installerError(), row.expected) << row.why;
    EXPECT_EQ(outcome.cancelled(), row.cancelled) << row.why;
    EXPECT_EQ(network->requested.size(), row.withURL ? 1 : 0) << row.why;
  }
}

TEST_F(InstallerCoordinator, TheArchiveGoesToTheFirstFolderThatCanTakeIt) {
  network->answers[u"https://updates.example.invalid/Zentact-4.0.zip"_qs] = answer(200);
  unzipper->layout = {u"Zentact.app/Contents/Info.plist"_qs};
  // The preferred folder cannot be made: a file stands where it would be.
  QDir().mkpath(basis::dataRoot() + u"/Application Support"_qs);
  QFile blocker(basis::dataRoot() + u"/Application Support/"_qs + appName);
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const auto outcome = runSeamless(seamless());
  ASSERT_FALSE(outcome.error);
  EXPECT_TRUE(outcome.value->stagedApplicationURL.startsWith(QFileInfo(QDir::tempPath()).canonicalFilePath()))
      << outcome.value->stagedApplicationURL.toStdString();
  auto request = seamless();
  request.archiveFileName.clear();
  EXPECT_EQ(runSeamless(request).installerError(), Case::writeFailed);
}

TEST_F(InstallerCoordinator, TheSeamlessPathFindsOneGenuineBundle) {
  network->answers[u"https://updates.example.invalid/Zentact-4.0.zip"_qs] = answer(200);
  const QString outside = basis::testing::makeTempDir(u"outside"_qs);
  struct Row {
    const char* why;
    QStringList layout;
    std::optional<Case> expected;
    QString found;
  };
  const Row rows[] = {
      {"nothing", {u"README.txt"_qs}, Case::noAppBundleFound, {}},
      {"two bundles", {u"A.app/x"_qs, u"B.app/x"_qs}, Case::multipleAppBundlesFound, {}},
      {"a link named like a bundle", {u"Evil.app->"_qs + outside}, Case::invalidArchive, {}},
      {"nested, upper-case, beside a plain file", {u"inner/Zentact.APP/Contents/x"_qs, u"notes.app"_qs}, std::nullopt,
       u"inner/Zentact.APP"_qs},
  };
  for (const Row& row : rows) {
    unzipper->layout = row.layout;
    const auto outcome = runSeamless(seamless());
    EXPECT_EQ(outcome.installerError(), row.expected) << row.why;
    if (!row.found.isEmpty()) {
      ASSERT_TRUE(outcome.value) << row.why;
      EXPECT_TRUE(outcome.value->stagedApplicationURL.endsWith(u'/' + row.found)) << row.why;
      const QString attempt = QFileInfo(unzipper->lastDestination).fileName();
      EXPECT_FALSE(QUuid::fromString(attempt).isNull()) << "an attempt folder named by a UUID";
      EXPECT_EQ(attempt, attempt.toUpper());
    }
  }
}

TEST_F(InstallerCoordinator, TheHandOffAndItsResults) {
  network->answers[u"https://updates.example.invalid/Zentact-4.0.zip"_qs] = answer(200);
  unzipper->layout = {u"Zentact.app/Contents/x"_qs};

  auto noHelper = seamless();
  noHelper.helperExecutableURL = basis::testing::makeTempDir() + u"/missing"_qs;
  EXPECT_EQ(runSeamless(noHelper).installerError(), Case::replacementHelperUnavailable);
  EXPECT_TRUE(network->requested.isEmpty()) << "refused before any download";

  validator->rejection = Case::teamIdentifierMismatch;
  EXPECT_EQ(runSeamless(seamless()).installerError(), Case::teamIdentifierMismatch);
  EXPECT_TRUE(launcher->requests.empty());
  validator->rejection.reset();

  using R = VantoAppBundleReplacementLaunchResult;
  VantoAppBundleInstallerFailureDiagnostic diagnostic;
  diagnostic.phase = VantoAppBundleInstallerLaunchPhase::jobSubmission;
  const std::pair<R, std::optional<Case>> rows[] = {
      {R::helperUnavailable(), Case::replacementHelperUnavailable},
      {R::launchFailed(diagnostic), Case::replacementHelperLaunchFailed},
      {R::protocolFailure(diagnostic), Case::replacementHelperProtocolFailure},
      {R::authorizationDenied(-60005), Case::authorizationDenied},
      {R::authorizationCancelled(-128), Case::authorizationCancelled},
      {R::timedOut(VantoAppBundleInstallerLaunchPhase::xpcReply), Case::replacementHelperLaunchTimedOut},
      {R::launched(), std::nullopt},
  };
  for (const auto& [result, expected] : rows) {
    launcher->result = result;
    const auto outcome = runSeamless(seamless());
    EXPECT_EQ(outcome.installerError(), expected);
    if (expected == Case::replacementHelperLaunchTimedOut) {
      try {
        std::rethrow_exception(outcome.error);
      } catch (const VantoUpdateInstallerException& e) {
        EXPECT_EQ(e.error().phase, VantoAppBundleInstallerLaunchPhase::xpcReply);
      }
    }
  }
  const VantoAppBundleReplacementRequest& handed = launcher->requests.back();
  EXPECT_TRUE(handed.stagedApplicationURL.endsWith(u"/Zentact.app"_qs));
  EXPECT_EQ(handed.installedApplicationURL, u"/opt/Zentact.app"_qs);
  EXPECT_EQ(handed.helperExecutableURL, helper);
  EXPECT_TRUE(handed.shouldRequestAuthorizationIfNeeded);
  EXPECT_EQ(handed.launchUserContext->userName, u"ada"_qs);
  EXPECT_EQ(handed.failureReportURL,
            VantoAppBundleUpdateFailureReportStore().reportURL(seamless().hostIdentity.bundleIdentifier));
  EXPECT_EQ(handed.failureReportAttemptIdentifier, u"attempt-1"_qs);
}

TEST_F(InstallerCoordinator, TheUserConfirmsInTheWindowOrTheTaskIsCancelled) {
  network->answers[u"https://updates.example.invalid/Zentact-4.0.zip"_qs] = answer(200);
  unzipper->layout = {u"Zentact.app/Contents/x"_qs};
  VantoUpdateProgressWindowPresenter presenter;
  auto button = [](QWidget* w) {
    return findProgressWindowPart<VantoUpdateProgressActionButton>(w, VantoUpdateProgressWindowIdentifiers::actionButton);
  };

  for (const bool confirm : {true, false}) {
    QPointer<QWidget> window = presenter.showProgressWindow(u"Downloading update…"_qs);
    Outcome<VantoAppBundleReplacementRequest> outcome;
    auto handle = basis::detach(capture(coordinator.installAppBundleUpdate(seamless(), window, {}), &outcome),
                                basis::DispatchQueue::main());
    ASSERT_TRUE(loop.runUntil([&] { return !button(window)->isHidden(); }, 60));
    EXPECT_TRUE(launcher->requests.empty()) << "nothing is handed over before the user agrees";
    EXPECT_EQ(button(window)->text(), u"Install and Relaunch"_qs);
    apptest::saveScreenshot(*window, u"updater-installer-ready"_qs);
    if (confirm) {
      button(window)->click();
    } else {
      handle.cancel();
    }
    ASSERT_TRUE(loop.runUntil([&] { return outcome.done; }, 60));
    if (confirm) {
      EXPECT_FALSE(outcome.error);
      EXPECT_EQ(launcher->requests.size(), 1u);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      EXPECT_FALSE(window.isNull()) << "a successful hand-off leaves the window open";
      presenter.hideProgressWindow(window);
      launcher->requests.clear();
    } else {
      EXPECT_TRUE(outcome.cancelled());
      launcher->requests.clear();
      loop.drain();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      EXPECT_TRUE(window.isNull()) << "a failed install closes its window";
    }
  }

  // Already cancelled when the wait begins: ends at once.
  QPointer<QWidget> window = presenter.showProgressWindow(u"Downloading update…"_qs);
  Outcome<VantoAppBundleReplacementRequest> outcome;
  auto handle = basis::detach(capture(coordinator.installAppBundleUpdate(seamless(), window, {}), &outcome),
                              basis::DispatchQueue::main());
  handle.cancel();
  ASSERT_TRUE(loop.runUntil([&] { return outcome.done; }, 60));
  EXPECT_TRUE(outcome.cancelled());
  EXPECT_TRUE(launcher->requests.empty());
}

TEST_F(InstallerCoordinator, LateDownloadReportsLeaveTheWindowAlone) {
  network->answers[u"https://updates.example.invalid/Zentact-4.0.zip"_qs] = answer(200, QByteArray(1000, 'z'));
  network->reportLate = true;
  unzipper->layout = {u"Zentact.app/Contents/x"_qs};
  unzipper->succeeds = false;
  VantoUpdateProgressWindowPresenter presenter;
  QPointer<QWidget> window = presenter.showProgressWindow(u"Downloading update…"_qs);
  Outcome<VantoAppBundleReplacementRequest> outcome;
  auto handle = basis::detach(capture(coordinator.installAppBundleUpdate(seamless(), window, {}), &outcome),
                              basis::DispatchQueue::main());
  ASSERT_TRUE(loop.runUntil([&] { return outcome.done; }, 60));
  EXPECT_EQ(outcome.installerError(), Case::unzipFailed);
  ASSERT_TRUE(network->lastHandler);
  QPointer<QWidget> kept = presenter.showProgressWindow(u"Extracting update…"_qs);
  auto* bar = findProgressWindowPart<QProgressBar>(kept, VantoUpdateProgressWindowIdentifiers::progressIndicator);
  network->lastHandler(VantoUpdateInstallerDownloadProgress(500, 1000));
  loop.drain();
  EXPECT_EQ(bar->maximum(), 0) << "the late report did not reach any window";
  presenter.hideProgressWindow(kept);
}

TEST(StaleInstallerAttempts, RemovesOnlyOldAttemptFolders) {
  const QString root = basis::testing::makeTempDir(u"staging"_qs);
  const QString other = basis::testing::makeTempDir(u"staging2"_qs);
  auto uuid = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); };
  const QString a = root + u'/' + uuid(), b = root + u'/' + uuid(), running = root + u'/' + uuid();
  for (const QString& dir : {a, b, running + u"/Zentact.app"_qs, root + u"/not-a-uuid"_qs}) QDir().mkpath(dir);
  QFile file(root + u'/' + uuid());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();

  auto createdAt = [](const QString& path) {
    const QFileInfo info(path);
    const QDateTime date = info.birthTime().isValid() ? info.birthTime() : info.lastModified();
    return date.toMSecsSinceEpoch() / 1000.0 - 978307200.0;
  };
  const double newest = std::max({createdAt(a), createdAt(b), createdAt(running)});
  QStringList lines;
  auto log = [&](const QString& line) { lines << line; };
  const QStringList roots{root, other, root + u"/missing"_qs};

  EXPECT_EQ(VantoUpdateInstallerCoordinator::removeStaleInstallerAttempts(roots, running + u"/Zentact.app"_qs,
                                                                          newest + 599, log),
            0);
  EXPECT_TRUE(lines.isEmpty());
  EXPECT_EQ(VantoUpdateInstallerCoordinator::removeStaleInstallerAttempts(roots, running + u"/Zentact.app"_qs,
                                                                          newest + 601, log),
            2);
  EXPECT_FALSE(QFileInfo::exists(a));
  EXPECT_FALSE(QFileInfo::exists(b));
  EXPECT_TRUE(QFileInfo::exists(running)) << "the running application's folder stays";
  EXPECT_TRUE(QFileInfo::exists(root + u"/not-a-uuid"_qs));
  EXPECT_TRUE(QFileInfo::exists(file.fileName()));
  EXPECT_EQ(lines, QStringList{u"Removed 2 stale installer attempt folders from "_qs + root + u'.'});
}

} // namespace
