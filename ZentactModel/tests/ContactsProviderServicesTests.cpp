// The contacts provider's data source over the windows' data source: its reports reach
// the provider as rows of uid and card, and tearing it down unregisters it.

#include "DataSourceTestSupport.h"

#include "ZentactModel/Sync/ServiceTasks/ContactsProviderServices.h"
#include "os/SessionBus.h"

#include <sys/socket.h>

#include <atomic>
#include <future>

using namespace zentact;
using namespace datasourcetest;

TEST_F(DataSourceFixture, ProviderDataSourceReportsRowsAndUnregistersWhenDestroyed) {
  auto book = makeBook(QStringLiteral("B1"));
  makeCard(book, QStringLiteral("C1"), QStringLiteral("Ann"), QStringLiteral("Adams"));
  makeCard(book, QStringLiteral("C2"), QStringLiteral("Bob"), QStringLiteral("Brown"));
  save();
  auto source = makeProviderDataSource(QStringLiteral("ContactsProviderTask"), nullptr);
  QStringList reports;
  QStringList uids;
  source->setListener([&](const QList<ProviderDataSourceItem>& added,
                          const QList<ProviderDataSourceItem>& deleted, bool delta) {
    reports.append(QStringLiteral("%1 added, %2 deleted, delta %3")
                       .arg(added.size())
                       .arg(deleted.size())
                       .arg(int(delta)));
    for (const auto& item : added) {
      EXPECT_TRUE(item.contact) << item.uid.toStdString();
      uids.append(item.uid);
    }
  });
  source->performRefresh();
  loop.drain();
  ASSERT_FALSE(reports.isEmpty());
  EXPECT_EQ(reports.first(), QStringLiteral("2 added, 0 deleted, delta 0"));
  uids.sort();
  EXPECT_EQ(uids, (QStringList{"C1", "C2"}));
  EXPECT_EQ(DataSource::dataSourcesWithNames({QStringLiteral("ContactsProviderTask")}).size(), 1);

  source->destroy();
  EXPECT_TRUE(DataSource::dataSourcesWithNames({QStringLiteral("ContactsProviderTask")}).isEmpty());
  source->performRefresh(); // a destroyed source does nothing
  EXPECT_EQ(reports.size(), 1);
}

namespace {

// The companion's end of the bus and the application's, over a socket pair.
struct CompanionBus : ::testing::Test {
  CompanionBus() {
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    auto other = std::async(std::launch::async,
                            [fd = fds[0]] { return os::SessionBus::connectOverSocket(fd, true); });
    ours = os::SessionBus::connectOverSocket(fds[1], false);
    companion = other.get();
  }
  // Posts as the companion installed at `path` and waits until the notice was delivered.
  void companionPosts(SessionBusCompanionMessaging& messaging, const QString& name,
                      const QString& path) {
    bool seen = false;
    auto token = messaging.observe(name, [&](const basis::Notification&) { seen = true; });
    ASSERT_TRUE(companion->post(name, {{SessionBusCompanionMessaging::appPathKey(), path}}));
    ASSERT_TRUE(loop.pumpUntil([&] { return seen; }, 30));
  }
  basis::TestLoop loop;
  std::shared_ptr<os::SessionBus> ours;
  std::unique_ptr<os::SessionBus> companion;
};

TEST_F(CompanionBus, LaunchAndQuitOfTheSelectedCompanionAndOurNotice) {
  ASSERT_TRUE(ours && companion);
  SessionBusCompanionMessaging messaging(
      ours, {QStringLiteral("com.ostrel.Dayvex"), QStringLiteral("/opt/dayvex")});
  EXPECT_FALSE(messaging.companionAppIsLaunched()) << "no bus: nobody owns the name";
  companionPosts(messaging, kCompanionLaunchedNotification, QStringLiteral("/opt/dayvex"));
  EXPECT_TRUE(messaging.companionAppIsLaunched());
  companionPosts(messaging, kCompanionTerminatedNotification, QStringLiteral("/tmp/other"));
  EXPECT_TRUE(messaging.companionAppIsLaunched()) << "another copy quit";
  companionPosts(messaging, kCompanionTerminatedNotification, QStringLiteral("/opt/dayvex"));
  EXPECT_FALSE(messaging.companionAppIsLaunched());

  // A sender-less quit is ours when the selected copy does not hold the bus name.
  EXPECT_TRUE(messaging.shouldHandleCompanionAppQuitNotification(
      {kCompanionTerminatedNotification, nullptr, basis::Value()}));

  std::atomic<bool> told = false;
  auto heard =
      companion->observe(kDatesInCalendarChangedNotification, [&](const QString&, const auto&) {
        // Through the main queue, which the loop waits on.
        basis::DispatchQueue::main().async([&] { told = true; });
      });
  messaging.post(kDatesInCalendarChangedNotification);
  ASSERT_TRUE(loop.pumpUntil([&] { return told.load(); }, 30));
}

} // namespace
