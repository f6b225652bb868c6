// The sleep watch: reading logind's signal from monitor lines, and a scripted monitor that
// prints two signals and ends.

#include "os/SystemSleepWatch.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemSleepWatch, ReadsPrepareForSleepLines) {
  struct Row {
    QString line;
    std::optional<bool> expected;
  };
  const Row rows[] = {
      {QStringLiteral(
           "/org/freedesktop/login1: org.freedesktop.login1.Manager.PrepareForSleep (true,)"),
       true},
      {QStringLiteral(
           "/org/freedesktop/login1: org.freedesktop.login1.Manager.PrepareForSleep (false,)"),
       false},
      {QStringLiteral(
           "/org/freedesktop/login1: org.freedesktop.login1.Manager.SessionNew ('3', '/x')"),
       std::nullopt},
      {QStringLiteral("Monitoring signals on object /org/freedesktop/login1 owned by :1.2"),
       std::nullopt},
  };
  for (const auto& row : rows)
    EXPECT_EQ(os::SystemSleepWatch::prepareForSleepFlag(row.line), row.expected)
        << row.line.toStdString();
}

TEST(SystemSleepWatch, ScriptedMonitorReportsSleepAndWake) {
  os::SystemSleepWatch watch(
      {QStringLiteral("/usr/bin/printf"), QStringLiteral("%s\\n%s\\n"),
       QStringLiteral("/o: org.freedesktop.login1.Manager.PrepareForSleep (true,)"),
       QStringLiteral("/o: org.freedesktop.login1.Manager.PrepareForSleep (false,)")});
  std::vector<bool> seen;
  ASSERT_TRUE(watch.start([&](bool willSleep) { seen.push_back(willSleep); }));
  EXPECT_FALSE(watch.start([](bool) {}));
  watch.waitUntilFinished();
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST(SystemSleepWatch, StopEndsARunningMonitor) {
  os::SystemSleepWatch watch({QStringLiteral("/usr/bin/sleep"), QStringLiteral("600")});
  ASSERT_TRUE(watch.start([](bool) {}));
  watch.stop();
  watch.stop();
}

} // namespace
