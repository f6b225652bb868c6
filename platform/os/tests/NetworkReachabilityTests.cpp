// Reachability: the route-table readings and the watch's start and stop (the kernel's
// routes cannot be changed from a test, so the handler itself is not driven here).

#include "os/NetworkReachability.h"

#include <gtest/gtest.h>

namespace {

TEST(NetworkReachability, DefaultRoutesInTheRouteTables) {
  const QString header = QStringLiteral(
      "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n");
  struct Row {
    QString table;
    bool expected;
    const char* why;
  };
  const Row ipv4[] = {
      {header + QStringLiteral("eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"),
       true, "a default route that is up"},
      {header + QStringLiteral("eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"),
       false, "only the local network"},
      {header + QStringLiteral("eth0\t00000000\t0102A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n"),
       false, "a default route that is down"},
      {QString(), false, "no table"},
  };
  for (const auto& row : ipv4)
    EXPECT_EQ(os::NetworkReachability::hasIPv4DefaultRoute(row.table), row.expected) << row.why;

  const QString zero(32, u'0');
  const QString v6 = zero + QStringLiteral(" 00 ") + zero + QStringLiteral(" 00 ") + zero +
                     QStringLiteral(" 00000400 00000001 00000000 %1 %2\n");
  const Row ipv6[] = {
      {v6.arg(QStringLiteral("00000003"), QStringLiteral("wlan0")), true,
       "a default route via wlan0"},
      {v6.arg(QStringLiteral("00200200"), QStringLiteral("lo")), false,
       "the loopback's reject route"},
      {v6.arg(QStringLiteral("00000201"), QStringLiteral("eth0")), false, "a rejecting route"},
  };
  for (const auto& row : ipv6)
    EXPECT_EQ(os::NetworkReachability::hasIPv6DefaultRoute(row.table), row.expected) << row.why;
}

TEST(NetworkReachability, WatchStartsOnceAndStops) {
  os::NetworkReachability watch;
  ASSERT_TRUE(watch.start([](os::NetworkReachability::Status) {}))
      << "the kernel's netlink route socket could not be opened";
  EXPECT_TRUE(watch.isWatching());
  EXPECT_FALSE(watch.start([](os::NetworkReachability::Status) {}));
  watch.stop();
  EXPECT_FALSE(watch.isWatching());
  watch.stop();
}

} // namespace
