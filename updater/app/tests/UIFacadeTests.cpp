// The facade's own steps: a feed entry becomes a request, one progress window opens
// before the download, and the stale-attempt clean-up runs three seconds later.

#include "UpdaterAppTestSupport.h"

#include "updater/app/UIFacade.h"

#include "net/http/URLError.h"

#include "basis/dispatch/TestLoop.h"
#include "basis/tasks/TaskHandle.h"
#include "basis/testing/TestSupport.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QUuid>

#include <gtest/gtest.h>

#include <atomic>

using namespace zentact;

namespace {

// Remembers which top-level windows were visible when each download began.
struct WatchingNetwork final : VantoUpdateInstallerNetworkClient {
  QStringList requested;
  QList<int> visibleWindows;
  std::function<void()> data(const basis::Url& url, Completion completion) override {
    return data(url, {}, std::move(completion));
  }
  std::function<void()> data(const basis::Url& url, ProgressHandler, Completion completion) override {
    requested << url.absoluteString();
    int visible = 0;
    basis::DispatchQueue::main().sync([&] {
      for (QWidget* w : QApplication::topLevelWidgets()) visible += w->isVisible() ? 1 : 0;
    });
    visibleWindows << visible;
    VantoUpdateDownloadResult result;
    result.error = net::makeURLError(net::URLError::NotConnectedToInternet);
    completion(result);
    return [] {};
  }
};

struct NoTool final : VantoUpdateArchiveUnzipping, VantoUpdateInstallerLaunching, VantoAppBundleUpdateValidating,
                      VantoAppBundleReplacementLaunching {
  bool unzip(const QString&, const QString&) override { return false; }
  bool openInstaller(const QString&) override { return false; }
  void validateAppBundle(const QString&, const VantoAppBundleUpdateHostIdentity&) const override {}
  void launchReplacement(const VantoAppBundleReplacementRequest&, LaunchProgressHandler, Completion c) override {
    c(VantoAppBundleReplacementLaunchResult::helperUnavailable());
  }
};

struct UIFacade : ::testing::Test {
  void SetUp() override { apptest::ensureApplication(); }
  basis::TestLoop loop;
  std::shared_ptr<WatchingNetwork> network = std::make_shared<WatchingNetwork>();
  std::shared_ptr<NoTool> tools = std::make_shared<NoTool>();
  VantoLicensingUpdatesUIFacade facade{
      std::make_shared<VantoUpdateProgressWindowPresenter>(),
      std::make_shared<VantoUpdateAlertPresenter>([](const QUrl&) { return true; }),
      std::make_shared<VantoUpdateInstallerCoordinator>(network, tools, tools, tools, tools,
                                                        [] { return VantoAppBundleLaunchdUserContext{}; }),
      std::make_shared<VantoUpdatePromptPresenter>()};

  int visibleWindows() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) n += w->isVisible() ? 1 : 0;
    return n;
  }
};

template <class T>
basis::Task<void> settle(basis::Task<T> task, bool* done) {
  try {
    co_await std::move(task);
  } catch (...) {
  }
  *done = true;
}

TEST_F(UIFacade, AnInstallFromTheFeedOpensOneWindowBeforeItsDownload) {
  const FeedEntry entry{{u"type"_qs, u"update"_qs},
                        {u"installer"_qs, u"https://updates.example.invalid/Zentact-4.0.zip"_qs},
                        {u"app-installer"_qs, u"https://updates.example.invalid/Zentact-4.0-app.zip"_qs}};
  const int before = visibleWindows();
  bool done = false;
  auto legacy = basis::detach(settle(facade.installUpdateFromFeed(entry, u"Zentact"_qs, basis::Bundle::main(),
                                                                  u"%@ Installer.pkg"_qs, u"Installer"_qs),
                                     &done),
                              basis::DispatchQueue::main());
  ASSERT_TRUE(loop.runUntil([&] { return done; }, 60));
  EXPECT_EQ(network->requested, QStringList{u"https://updates.example.invalid/Zentact-4.0.zip"_qs});
  EXPECT_EQ(network->visibleWindows, QList<int>{before + 1});

  done = false;
  VantoAppBundleUpdateHostIdentity host{u"com.ostrel.zentact"_qs, u"3.0"_qs, 40};
  auto seamless = basis::detach(
      settle(facade.installAppBundleUpdateFromFeed(entry, u"Zentact"_qs, basis::Bundle::main(), u"/opt/Zentact.app"_qs,
                                                   host, QCoreApplication::applicationFilePath(),
                                                   u"SeamlessInstaller"_qs, std::nullopt, {}),
             &done),
      basis::DispatchQueue::main());
  ASSERT_TRUE(loop.runUntil([&] { return done; }, 60));
  EXPECT_EQ(network->requested.value(1), u"https://updates.example.invalid/Zentact-4.0-app.zip"_qs);
  EXPECT_EQ(network->visibleWindows.value(1), before + 1) << "exactly one window, open before the download";
  EXPECT_EQ(facade.hideProgressWindow(nullptr), nullptr);
}

TEST_F(UIFacade, TheCleanUpRunsThreeSecondsLaterWithLinksResolved) {
  const QString name = u"Zentact-"_qs + QUuid::createUuid().toString(QUuid::Id128).left(8);
  const QString root = VantoUpdateInstallerCoordinator::stagingRoots(name, u"SeamlessInstaller"_qs).value(1);
  const QString stale = root + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
  ASSERT_TRUE(QDir().mkpath(stale));
  // The running application, reached through a link to the folder that holds it: its
  // resolved location lies inside the stale folder, which must therefore stay.
  QDir().mkpath(stale + u"/Zentact.app"_qs);
  const QString link = basis::testing::makeTempDir(u"link"_qs) + u"/Zentact.app"_qs;
  ASSERT_TRUE(QFile::link(stale + u"/Zentact.app"_qs, link));

  // The folder is an hour old by the clock the clean-up reads.
  loop.clock().setWallTime(basis::Date(QDateTime::currentSecsSinceEpoch() - 978307200.0 + 3600));
  VantoLicensingUpdatesUIFacade::scheduleStaleInstallerAttemptRemoval(name, link, u"SeamlessInstaller"_qs);
  loop.advance(2.9);
  EXPECT_TRUE(QFileInfo::exists(stale));
  loop.advance(0.2);
  EXPECT_TRUE(QFileInfo::exists(stale)) << "the running application's folder is kept, found through the link";

  QDir().mkpath(root + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
  VantoLicensingUpdatesUIFacade::scheduleStaleInstallerAttemptRemoval(name, u"/nowhere/Zentact.app"_qs,
                                                                      u"SeamlessInstaller"_qs);
  loop.advance(3.1);
  EXPECT_FALSE(QFileInfo::exists(stale));
  EXPECT_TRUE(QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
  QDir(root).removeRecursively();
}

} // namespace
