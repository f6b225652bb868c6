#include "updater/installer/HelperClient.h"

#include "basis/time/Clock.h"

#include <future>

#include <gtest/gtest.h>

using namespace zentact;
using R = VantoAppBundleReplacementLaunchResult;
using P = VantoAppBundleInstallerLaunchProgress;
using Phase = VantoAppBundleInstallerLaunchPhase;

namespace {

// A service that never answers on its own: the test plays its progress and reply.
struct FakeConnection : VantoAppBundleInstallerLauncherServiceConnection {
  bool accept = true;
  bool invalidated = false;
  std::function<void(const R&)> reply;
  void resume() override {}
  bool launchReplacement(const basis::Value&, const std::function<void()>& didSubmit,
                         std::function<void(const R&)> r) override {
    if (!accept) return false;
    didSubmit();
    reply = std::move(r);
    return true;
  }
  void invalidate() override { invalidated = true; }
};

struct FakeFactory : VantoAppBundleInstallerLauncherServiceConnectionMaking {
  std::shared_ptr<FakeConnection> connection = std::make_shared<FakeConnection>();
  bool available = true;
  ErrorHandler onError;
  LaunchProgressHandler onProgress;
  std::shared_ptr<VantoAppBundleInstallerLauncherServiceConnection> makeConnection(
      const QString&, ErrorHandler e, LaunchProgressHandler p) override {
    onError = std::move(e);
    onProgress = std::move(p);
    return available ? connection : nullptr;
  }
};

struct ClientScene {
  basis::ScopedTestClock clock;
  std::shared_ptr<FakeFactory> factory = std::make_shared<FakeFactory>();
  std::promise<R> result;
  int completions = 0;
  std::vector<P> progress;

  void start() {
    VantoAppBundleXPCUpdateHelperLauncher launcher(factory, u"svc"_qs, 30'000'000'000ULL,
                                                   15'000'000'000ULL);
    launcher.launchReplacement(
        VantoAppBundleReplacementRequest{}, [this](const P& p) { progress.push_back(p); },
        [this](const R& r) {
          if (++completions == 1) result.set_value(r);
        });
  }
  R outcome() { return result.get_future().get(); }
};

TEST(HelperClient, TheFirstOutcomeWins) {
  ClientScene scene;
  scene.start();
  scene.factory->onProgress(P::handoffStarted());
  scene.factory->connection->reply(R::launched());
  EXPECT_EQ(scene.outcome(), R::launched());
  scene.factory->onError({Phase::xpcConnection, std::nullopt, std::nullopt, std::nullopt});
  scene.clock.advance(60);
  EXPECT_EQ(scene.completions, 1);
  EXPECT_TRUE(scene.factory->connection->invalidated);
  EXPECT_EQ(scene.progress, std::vector<P>{P::handoffStarted()});
}

TEST(HelperClient, PreAuthorizationBudgetRunsOut) {
  ClientScene scene;
  scene.start();
  scene.clock.advance(29);
  scene.clock.advance(2);
  EXPECT_EQ(scene.outcome(), R::timedOut(Phase::preAuthorization));
}

TEST(HelperClient, ThePromptIsUnboundedAndThePostBudgetCountsAfresh) {
  ClientScene scene;
  scene.start();
  scene.clock.advance(20);
  scene.factory->onProgress(P::authorizationBegan());
  scene.clock.advance(600); // the administrator takes their time
  scene.factory->onProgress(P::authorizationEnded(1));
  scene.clock.advance(14);
  scene.factory->connection->reply(R::launched());
  EXPECT_EQ(scene.outcome(), R::launched());

  ClientScene late;
  late.start();
  late.factory->onProgress(P::authorizationBegan());
  late.factory->onProgress(P::authorizationEnded(1));
  late.clock.advance(16);
  EXPECT_EQ(late.outcome(), R::timedOut(Phase::postAuthorization));
}

TEST(HelperClient, ConnectionFailures) {
  ClientScene none;
  none.factory->available = false;
  none.start();
  EXPECT_EQ(none.outcome(), R::helperUnavailable());
  ClientScene refused;
  refused.factory->connection->accept = false;
  refused.start();
  EXPECT_EQ(refused.outcome(), R::helperUnavailable());
  ClientScene broken;
  broken.start();
  const VantoAppBundleInstallerFailureDiagnostic d{Phase::xpcConnection, u"D"_qs, 4097,
                                                   u"interrupted"_qs};
  broken.factory->onError(d);
  EXPECT_EQ(broken.outcome(), R::protocolFailure(d));
}

} // namespace
