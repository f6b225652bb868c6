#include "BundleFixture.h"

#include "updater/installer/BundleSeal.h"
#include "updater/installer/FailureReport.h"
#include "updater/installer/LauncherService.h"

#include "basis/testing/TestSupport.h"
#include "basis/time/Clock.h"

#include <QDir>
#include <QFile>

#include <future>

#include <gtest/gtest.h>

using namespace zentact;
using namespace zentact::testing;
using R = VantoAppBundleReplacementLaunchResult;
using P = VantoAppBundleInstallerLaunchProgress;

namespace {

struct FakeLauncher : VantoAppBundleUpdateHelperLaunching {
  std::optional<VantoAppBundleReplacementRequest> received;
  R launchReplacement(const VantoAppBundleReplacementRequest& request,
                      const LaunchProgressHandler& progress) override {
    received = request;
    progress(P::jobSubmitted());
    return R::launched();
  }
};

struct ServiceScene {
  QString root = basis::testing::makeTempDir();
  QString home = root + u"/home"_qs;
  QString app;
  basis::TestClock clock;
  std::int32_t pid = 4242;
  std::uint64_t preTimeout = 25'000'000'000ULL;
  std::shared_ptr<FakeLauncher> launcher = std::make_shared<FakeLauncher>();
  std::vector<P> progress;
  std::mutex progressLock;

  ServiceScene() {
    QDir().mkpath(home);
    BundleSpec spec;
    spec.sign = false;
    app = makeBundle(root + u"/Applications"_qs, spec);
    writeFile(app + u"/Contents/MacOS/VantoLicensingUpdateInstaller"_qs, "#!/bin/sh\n");
    QFile::setPermissions(app + u"/Contents/MacOS/VantoLicensingUpdateInstaller"_qs,
                          QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    signBundle(app, testSeed(), u"TEAM123456"_qs);
  }
  VantoAppBundleInstallerLauncherService service() {
    auto resolver = std::make_shared<VantoAppBundleInstallerLauncherServiceLaunchResolver>(
        [this] { return std::optional<QString>(app); },
        std::make_shared<VantoAppBundleInstallerLauncherServiceHostIdentityResolver>(),
        [this] {
          return VantoAppBundleLaunchdUserContext{1000, 1000, u"u"_qs, home};
        },
        [this] { return pid; });
    return VantoAppBundleInstallerLauncherService(
        resolver, preTimeout, 10'000'000'000ULL,
        [this] { return static_cast<std::uint64_t>(clock.monotonicNow() * 1e9); },
        [this](const P& p) {
          std::lock_guard g(progressLock);
          progress.push_back(p);
        },
        [this](std::int32_t, auto) { return launcher; });
  }
  basis::Value::Dictionary message() {
    VantoAppBundleReplacementRequest request;
    request.stagedApplicationURL = root + u"/staged/Zentact.app"_qs;
    request.installedApplicationURL = app;
    request.hostIdentity = testHost();
    request.failureReportURL =
        *VantoAppBundleUpdateFailureReportStore::userApplicationSupportReportURL(
            testHost().bundleIdentifier, home);
    return *VantoAppBundleXPCReplacementMessage{request}.propertyList().toDictionary();
  }
  R send(const basis::Value::Dictionary& m) {
    std::promise<basis::Value> replied;
    int replies = 0;
    auto s = service();
    s.launchReplacement(basis::Value(m), [&](const basis::Value& reply) {
      ++replies;
      replied.set_value(reply);
    });
    const R result = launchResultFromXpcDictionary(replied.get_future().get());
    EXPECT_EQ(replies, 1);
    return result;
  }
};

QString refusalText(const R& result) {
  EXPECT_EQ(result.kind, R::Kind::protocolFailure);
  return result.diagnostic ? result.diagnostic->errorDescription.value_or(QString()) : QString();
}

TEST(LauncherService, LaunchesTheVerifiedRequest) {
  ServiceScene scene;
  auto m = scene.message();
  m.remove(u"expectedTeamIdentifier"_qs);
  // The installed path may reach the embedding application through a link.
  QFile::link(scene.app, scene.root + u"/Link.app"_qs);
  m.insert(u"installedApplicationPath"_qs, scene.root + u"/Link.app"_qs);
  EXPECT_EQ(scene.send(m), R::launched());
  ASSERT_TRUE(scene.launcher->received);
  const auto& request = *scene.launcher->received;
  EXPECT_EQ(request.installedApplicationURL, scene.app);
  EXPECT_EQ(request.helperExecutableURL,
            scene.app + u"/Contents/MacOS/VantoLicensingUpdateInstaller"_qs);
  EXPECT_EQ(request.hostIdentity->expectedTeamIdentifier, u"TEAM123456"_qs)
      << "the team comes from the bundle";
  EXPECT_EQ(request.hostIdentity->applicationBuild, 200);
  EXPECT_EQ(request.launchUserContext->homeDirectory, scene.home);
  std::lock_guard g(scene.progressLock);
  EXPECT_EQ(scene.progress, (std::vector<P>{P::handoffStarted(), P::jobSubmitted()}));
}

TEST(LauncherService, RefusesWhatItCanDisprove) {
  struct Row {
    std::function<void(ServiceScene&, basis::Value::Dictionary&)> change;
    QString textEnd;
  };
  const std::vector<Row> rows = {
      {[](ServiceScene&, auto& m) { m.insert(u"bundleIdentifier"_qs, u"a"_qs); },
       u"requestedBundleIdentifier=a containingBundleIdentifier=com.example.zentact"_qs},
      {[](ServiceScene&, auto& m) { m.insert(u"expectedTeamIdentifier"_qs, u"OTHER"_qs); },
       u"requestedTeamIdentifier=OTHER containingTeamIdentifier=TEAM123456"_qs},
      {[](ServiceScene& s, auto& m) {
         m.insert(u"installedApplicationPath"_qs, s.root + u"/Other.app"_qs);
       },
       u"containingPath="_qs},
      {[](ServiceScene& s, auto& m) {
         m.insert(u"failureReportPath"_qs, s.home + u"/evil.plist"_qs);
       },
       u".local/share/zentact/Application Support/com.example.zentact/SeamlessInstaller/"
       "VantoLicensingUpdateInstallerFailure.plist,"_qs},
      {[](ServiceScene& s, auto&) { s.pid = 0; }, u"receivedValue=0"_qs},
      {[](ServiceScene& s, auto& m) {
         writeFile(s.app + u"/Contents/Info.plist"_qs,
                   "<plist><dict><key>CFBundleIdentifier</key><string>"
                   "com.example.zentact</string><key>CFBundleVersion</key>"
                   "<string>12a</string></dict></plist>");
         (void)m;
       },
       u"rawValue=12a"_qs},
  };
  for (const Row& row : rows) {
    ServiceScene scene;
    auto m = scene.message();
    row.change(scene, m);
    const QString text = refusalText(scene.send(m));
    EXPECT_TRUE(text.contains(row.textEnd)) << text.toStdString();
    EXPECT_FALSE(scene.launcher->received);
  }
  ServiceScene missing;
  QFile::remove(missing.app + u"/Contents/MacOS/VantoLicensingUpdateInstaller"_qs);
  EXPECT_EQ(missing.send(missing.message()), R::helperUnavailable());
  ServiceScene spent;
  spent.preTimeout = 0;
  EXPECT_EQ(spent.send(spent.message()),
            R::timedOut(VantoAppBundleInstallerLaunchPhase::messageResolution));
}

TEST(LaunchPhaseBudget, DeadlinesOnTheTestClock) {
  basis::TestClock clock;
  auto now = [&] { return static_cast<std::uint64_t>(clock.monotonicNow() * 1e9); };
  VantoAppBundleInstallerLaunchPhaseBudget budget(2'000'000'000ULL, 1'000'000'000ULL, now);
  EXPECT_TRUE(budget.preAuthorizationShouldProceed());
  EXPECT_FALSE(budget.postAuthorizationShouldProceed()) << "not begun";
  clock.advance(2);
  EXPECT_TRUE(budget.preAuthorizationShouldProceed()) << "the deadline itself still proceeds";
  clock.advance(0.5);
  EXPECT_FALSE(budget.preAuthorizationShouldProceed());
  budget.beginPostAuthorizationPhase();
  clock.advance(1.5);
  EXPECT_FALSE(budget.postAuthorizationShouldProceed());
  budget.beginPostAuthorizationPhase();
  EXPECT_TRUE(budget.postAuthorizationShouldProceed()) << "beginning again restarts the phase";
  VantoAppBundleInstallerLaunchPhaseBudget overflow(~0ULL, 0, [] { return ~0ULL - 1; });
  EXPECT_TRUE(overflow.preAuthorizationShouldProceed());
}

TEST(LauncherService, FindsTheEmbeddingApplication) {
  using Resolver = VantoAppBundleInstallerLauncherServiceLaunchResolver;
  const QString dir = basis::testing::makeTempDir();
  QDir().mkpath(dir + u"/Z.app/Contents/XPCServices/Launcher.XPC"_qs);
  QDir().mkpath(dir + u"/Z.bin/Contents/XPCServices/Launcher.xpc"_qs);
  EXPECT_EQ(Resolver::containingApplicationOfServiceBundle(
                dir + u"/Z.app/Contents/XPCServices/Launcher.XPC"_qs),
            dir + u"/Z.app"_qs);
  EXPECT_EQ(Resolver::containingApplicationOfServiceBundle(
                dir + u"/Z.bin/Contents/XPCServices/Launcher.xpc"_qs),
            std::nullopt);
  EXPECT_EQ(Resolver::containingApplicationOfServiceBundle(dir + u"/Z.app"_qs), std::nullopt);
}

} // namespace
