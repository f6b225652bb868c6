// Notices over a direct bus connection between the two ends of a socket pair.

#include "os/SessionBus.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>

namespace {

// Notices as an observer saw them, with a wait for the next one.
struct Inbox {
  std::mutex mutex;
  std::condition_variable arrived;
  QStringList notices;
  void add(const QString& name, const os::SessionBus::Info& info) {
    std::lock_guard lock(mutex);
    notices.append(name + u' ' + info.value(QStringLiteral("ZentactComAppPath")));
    arrived.notify_all();
  }
  // Waits for an event of another thread, not for time to pass: the bound only keeps a
  // broken connection from hanging the test.
  bool waitFor(qsizetype count) {
    std::unique_lock lock(mutex);
    return arrived.wait_for(lock, std::chrono::seconds(30),
                            [&] { return notices.size() >= count; });
  }
};

struct SessionBusPair : ::testing::Test {
  SessionBusPair() {
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    // The ends authenticate each other, so they are made at the same time.
    auto server = std::async(std::launch::async,
                             [fd = fds[0]] { return os::SessionBus::connectOverSocket(fd, true); });
    here = os::SessionBus::connectOverSocket(fds[1], false);
    there = server.get();
  }
  std::unique_ptr<os::SessionBus> here;
  std::unique_ptr<os::SessionBus> there;
};

TEST_F(SessionBusPair, NoticesReachTheObserversOfTheirName) {
  ASSERT_TRUE(here && there);
  Inbox launched, all, ended;
  auto launches = there->observe(QStringLiteral("Dayvex Launched"),
                                 [&](const QString& n, const auto& i) { launched.add(n, i); });
  auto everything =
      there->observe(QString(), [&](const QString& n, const auto& i) { all.add(n, i); });
  auto gone = there->observe(QStringLiteral("Dayvex Terminated"),
                             [&](const QString& n, const auto& i) { ended.add(n, i); });
  gone.cancel();

  EXPECT_TRUE(here->post(QStringLiteral("Dayvex Terminated")));
  EXPECT_TRUE(here->post(QStringLiteral("Dayvex Launched"),
                         {{QStringLiteral("ZentactComAppPath"), QStringLiteral("/opt/dayvex")}}));
  ASSERT_TRUE(all.waitFor(2));
  ASSERT_TRUE(launched.waitFor(1));
  EXPECT_EQ(all.notices, (QStringList{"Dayvex Terminated ", "Dayvex Launched /opt/dayvex"}));
  EXPECT_EQ(launched.notices, QStringList{"Dayvex Launched /opt/dayvex"});
  EXPECT_TRUE(ended.notices.isEmpty()) << "an ended observation hears nothing";

  // The other way round, and without a message bus nobody owns a name.
  Inbox back;
  auto reply = here->observe(QStringLiteral("Zentact Dates Changed"),
                             [&](const QString& n, const auto& i) { back.add(n, i); });
  EXPECT_TRUE(there->post(QStringLiteral("Zentact Dates Changed")));
  ASSERT_TRUE(back.waitFor(1));
  EXPECT_FALSE(here->nameHasOwner(QStringLiteral("com.ostrel.Dayvex")));
}

TEST_F(SessionBusPair, AnObserverMayEndItselfAndTokensOutliveTheBus) {
  ASSERT_TRUE(here && there);
  Inbox seen;
  basis::ObservationToken self;
  self = there->observe(QStringLiteral("once"), [&](const QString& n, const auto& i) {
    seen.add(n, i);
    self.cancel();
  });
  Inbox after;
  auto marker = there->observe(QStringLiteral("marker"),
                               [&](const QString& n, const auto& i) { after.add(n, i); });
  EXPECT_TRUE(here->post(QStringLiteral("once")));
  EXPECT_TRUE(here->post(QStringLiteral("once")));
  EXPECT_TRUE(here->post(QStringLiteral("marker")));
  ASSERT_TRUE(after.waitFor(1));
  EXPECT_EQ(seen.notices.size(), 1);
  there.reset();
  marker.cancel(); // after its bus is gone
}

} // namespace
