#include "VantoCore/Mail/DoviAppPreflight.h"

#include "basis/dispatch/TestLoop.h"
#include "basis/tasks/TaskHandle.h"
#include "basis/values/Value.h"

#include <gtest/gtest.h>
#include <atomic>

namespace {

using namespace zentact::mail;
using Kind = DoviAppPreflightResult::Kind;

class FakePreflightEnvironment final : public DoviAppPreflightEnvironment {
public:
  QList<os::RunningApplication> runningApplications(const QString& id) const override {
    ++checks;
    QList<os::RunningApplication> matching;
    for (const auto& application : running)
      if (application.bundleIdentifier.compare(id, Qt::CaseInsensitive) == 0)
        matching.append(application);
    return matching;
  }
  std::optional<basis::Error> launchApplication(const QString& url) override {
    launched.append(url);
    if (!launchError && launchMakesRunning)
      running.append({QStringLiteral("com.microsoft.outlook"), 9, launchFinishes});
    return launchError;
  }
  int automationPermissionStatus(const QString&, bool) override { return status; }
  std::optional<QString> shortVersion(const QString&) const override { return std::nullopt; }

  QList<os::RunningApplication> running;
  std::optional<basis::Error> launchError;
  bool launchMakesRunning = true;
  bool launchFinishes = true;
  int status = 0;
  mutable std::atomic<int> checks{0};
  QStringList launched;
};

class Preflight : public ::testing::Test {
protected:
  DoviAppPreflightResult run(const QString& id, bool cancelAfterSecond = false) {
    std::optional<DoviAppPreflightResult> result;
    // No temporaries in the awaited expression: GCC 12 may destroy them twice.
    const DoviAppPreflight preflight(environment);
    const QString location = QStringLiteral("/apps/outlook.desktop");
    auto body = [&]() -> basis::Task<void> {
      basis::Task<DoviAppPreflightResult> pending = preflight.prepare(id, location, false);
      result = co_await pending;
    };
    auto handle = basis::detach(body(), basis::DispatchQueue::main());
    if (cancelAfterSecond) {
      loop.advance(1);
      handle.cancel();
    }
    EXPECT_TRUE(loop.runUntil([&] { return result.has_value(); }, 60));
    return result.value_or(DoviAppPreflightResult{});
  }

  basis::TestLoop loop;
  std::shared_ptr<FakePreflightEnvironment> environment =
      std::make_shared<FakePreflightEnvironment>();
};

TEST_F(Preflight, StatusesMapToResults) {
  environment->running = {{QStringLiteral("com.microsoft.outlook"), 1, true}};
  struct Row {
    int status;
    Kind kind;
  } rows[] = {{0, Kind::ready},
              {-1743, Kind::consentRefused},
              {-1744, Kind::consentNeedsUser},
              {-600, Kind::couldNotLaunch},
              {-50, Kind::ready}};
  for (const Row& row : rows) {
    environment->status = row.status;
    const auto result = run(QStringLiteral("COM.Microsoft.Outlook"));
    EXPECT_EQ(result.kind, row.kind) << row.status;
    if (row.status == -600) {
      ASSERT_TRUE(result.error);
      EXPECT_EQ(result.error->code(), -600);
    }
  }
  EXPECT_TRUE(environment->launched.isEmpty()) << "a running client is not launched";
}

TEST_F(Preflight, LaunchingAndWaiting) {
  environment->running = {{QStringLiteral("com.microsoft.outlook"), 1, true}};
  run(QStringLiteral("com.microsoft.outlook"));
  EXPECT_EQ(environment.use_count(), 1) << "the task keeps no reference";
  environment->running.clear();
  const auto launched = run(QStringLiteral("com.microsoft.outlook"));
  EXPECT_EQ(launched.kind, Kind::ready);
  EXPECT_EQ(environment->launched, QStringList({"/apps/outlook.desktop"}));

  environment->running.clear();
  environment->launchFinishes = false;
  const auto slow = run(QStringLiteral("com.microsoft.outlook"));
  ASSERT_EQ(slow.kind, Kind::couldNotLaunch);
  EXPECT_EQ(slow.error->domain(), kDoviAppPreflightErrorDomain);
  EXPECT_EQ(
      slow.error->userInfo().toDictionary()->value(QStringLiteral("bundleIdentifier")).toString(),
      QStringLiteral("com.microsoft.outlook"));
  EXPECT_GE(environment->checks.load(), 300) << "polled every 0.1 s for 30 s";

  environment->running.clear();
  environment->launchError = basis::Error(QStringLiteral("NSOSStatusErrorDomain"), -10814);
  const auto failed = run(QStringLiteral("com.microsoft.outlook"));
  ASSERT_EQ(failed.kind, Kind::couldNotLaunch);
  EXPECT_EQ(failed.error->code(), -10814);
}

TEST_F(Preflight, CancellingEndsTheWait) {
  environment->launchFinishes = false;
  const auto result = run(QStringLiteral("com.microsoft.outlook"), true);
  ASSERT_EQ(result.kind, Kind::couldNotLaunch);
  EXPECT_NE(result.error->domain(), kDoviAppPreflightErrorDomain);
}

} // namespace
