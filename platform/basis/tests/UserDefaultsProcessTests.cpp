// Two processes on one suite: each sees the other's writes, and concurrent writers
// never drop each other's keys. This is the one place in the tests where real time
// passes: the changes travel through the file system and the watcher thread, and
// every wait ends as soon as they arrive (bounded only against a broken build).

#include "UserDefaultsTestSupport.h"
#include "basis/defaults/UserDefaults.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QUuid>
#include <vector>

using basis::UserDefaults;
using basis::Value;

namespace {
QString uniqueSuiteName() {
  return QStringLiteral("com.ostrel.tests.peer.") +
         QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The peer program, started with an argument vector (no shell); it inherits this
// process's environment and so its ZENTACT_HOME. posix_spawn rather than QProcess:
// QProcess's fork confuses the ThreadSanitizer build of the tests.
class Peer {
public:
  explicit Peer(const QStringList& arguments) {
    std::vector<QByteArray> storage{QByteArrayLiteral(ZENTACT_DEFAULTS_PEER)};
    for (const QString& a : arguments) storage.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : storage) argv.push_back(a.data());
    argv.push_back(nullptr);
    started_ = ::posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) == 0;
  }
  ~Peer() {
    if (started_ && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool started() const { return started_; }
  // Waits until the peer ends (bounded) and returns its exit code; -1 when it did
  // not end in time or ended by a signal.
  int exitCode() {
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    if (pidfd < 0) return -1;
    pollfd fd{pidfd, POLLIN, 0};
    const bool ended = ::poll(&fd, 1, 10000) == 1;
    ::close(pidfd);
    int status = 0;
    if (!ended || ::waitpid(pid_, &status, 0) != pid_) return -1;
    reaped_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

private:
  pid_t pid_ = 0;
  bool started_ = false;
  bool reaped_ = false;
};
} // namespace

TEST(UserDefaultsProcesses, EachProcessSeesTheOthersWrites) {
  const QString name = uniqueSuiteName();
  auto defaults = UserDefaults::suite(name);
  basis::testing::ChangeLog log;
  auto token = log.observe(*defaults, QStringLiteral("fromPeer"));

  Peer peer({name, QStringLiteral("answer")});
  ASSERT_TRUE(peer.started());
  ASSERT_TRUE(log.waitFor(QStringLiteral("fromPeer"), Value("hello")))
      << "the peer's write never arrived";
  EXPECT_EQ(log.changes().front().oldValue, Value());
  defaults->set(QStringLiteral("fromParent"), Value("reply"));
  EXPECT_EQ(peer.exitCode(), 0);
  EXPECT_EQ(*UserDefaults::persistentDomain(name),
            (Value::Dictionary{{QStringLiteral("fromParent"), Value("reply")},
                               {QStringLiteral("fromPeer"), Value("hello")}}));
}

TEST(UserDefaultsProcesses, ConcurrentWritersKeepEachOthersKeys) {
  const QString name = uniqueSuiteName();
  auto defaults = UserDefaults::suite(name);
  constexpr int kCount = 60;
  Peer peer({name, QStringLiteral("write-many"), QStringLiteral("peer"), QString::number(kCount)});
  ASSERT_TRUE(peer.started());
  for (int i = 0; i < kCount; ++i)
    defaults->set(QStringLiteral("parent") + QString::number(i), Value(i));
  EXPECT_EQ(peer.exitCode(), 0);
  ASSERT_TRUE(defaults->synchronize());
  const Value::Dictionary stored = *UserDefaults::persistentDomain(name);
  EXPECT_EQ(stored.size(), 2 * kCount);
  for (int i = 0; i < kCount; ++i) {
    EXPECT_EQ(stored.value(QStringLiteral("parent") + QString::number(i)), Value(i));
    EXPECT_EQ(stored.value(QStringLiteral("peer") + QString::number(i)), Value(i));
  }
}
