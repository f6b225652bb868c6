// Two processes on one suite: each sees the other's writes, and concurrent writers
// never drop each other's keys. This is the one place in the tests where real time
// passes: the changes travel through the file system and the watcher thread, and
// every wait ends as soon as they arrive (bounded only against a broken build).

#include "basis/defaults/UserDefaults.h"
#include "UserDefaultsTestSupport.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QUuid>

using basis::UserDefaults;
using basis::Value;

namespace {
QString uniqueSuiteName() {
  return QStringLiteral("com.ostrel.tests.peer.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Starts the peer program (it inherits this process's ZENTACT_HOME).
void startPeer(QProcess& peer, const QStringList& arguments) {
  peer.setProcessChannelMode(QProcess::ForwardedChannels);
  peer.start(QStringLiteral(ZENTACT_DEFAULTS_PEER), arguments);
  ASSERT_TRUE(peer.waitForStarted(10000)) << peer.errorString().toStdString();
}

void expectPeerSucceeds(QProcess& peer) {
  ASSERT_TRUE(peer.waitForFinished(10000)) << "the peer did not end";
  EXPECT_EQ(peer.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(peer.exitCode(), 0);
}
} // namespace

TEST(UserDefaultsProcesses, EachProcessSeesTheOthersWrites) {
  const QString name = uniqueSuiteName();
  auto defaults = UserDefaults::suite(name);
  basis::testing::ChangeLog log;
  auto token = log.observe(*defaults, QStringLiteral("fromPeer"));

  QProcess peer;
  startPeer(peer, {name, QStringLiteral("answer")});
  ASSERT_TRUE(log.waitFor(QStringLiteral("fromPeer"), Value("hello"))) << "the peer's write never arrived";
  EXPECT_EQ(log.changes().front().oldValue, Value());
  defaults->set(QStringLiteral("fromParent"), Value("reply"));
  expectPeerSucceeds(peer);
  EXPECT_EQ(*UserDefaults::persistentDomain(name),
            (Value::Dictionary{{QStringLiteral("fromParent"), Value("reply")}, {QStringLiteral("fromPeer"), Value("hello")}}));
}

TEST(UserDefaultsProcesses, ConcurrentWritersKeepEachOthersKeys) {
  const QString name = uniqueSuiteName();
  auto defaults = UserDefaults::suite(name);
  constexpr int kCount = 60;
  QProcess peer;
  startPeer(peer, {name, QStringLiteral("write-many"), QStringLiteral("peer"), QString::number(kCount)});
  for (int i = 0; i < kCount; ++i)
    defaults->set(QStringLiteral("parent") + QString::number(i), Value(i));
  expectPeerSucceeds(peer);
  ASSERT_TRUE(defaults->synchronize());
  const Value::Dictionary stored = *UserDefaults::persistentDomain(name);
  EXPECT_EQ(stored.size(), 2 * kCount);
  for (int i = 0; i < kCount; ++i) {
    EXPECT_EQ(stored.value(QStringLiteral("parent") + QString::number(i)), Value(i));
    EXPECT_EQ(stored.value(QStringLiteral("peer") + QString::number(i)), Value(i));
  }
}
