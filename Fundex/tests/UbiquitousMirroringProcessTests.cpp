// Two machines on one cloud account: two peer programs, each with its own state root
// and one shared cloud folder, run without ZENTACT_TESTING so that they mirror as the
// application does. A write on one arrives on the other with its stamps and the
// change notification on the main queue. Real time passes here (the changes travel
// through files and the file watcher); every wait ends as soon as the line arrives,
// bounded only against a broken build.

#include "basis/testing/TestSupport.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <vector>

namespace {

// A peer with its standard input and output on pipes. posix_spawn rather than
// QProcess: QProcess's fork confuses the ThreadSanitizer build of the tests.
class MirrorPeer {
public:
  MirrorPeer(const QString& home, const QString& cloud) {
    std::vector<QByteArray> env;
    for (char** e = environ; *e; ++e) {
      const QByteArray entry(*e);
      if (entry.startsWith("ZENTACT_TESTING=") || entry.startsWith("ZENTACT_HOME=") ||
          entry.startsWith("ZENTACT_CLOUD_HOME="))
        continue;
      env.push_back(entry);
    }
    env.push_back("ZENTACT_HOME=" + home.toLocal8Bit());
    env.push_back("ZENTACT_CLOUD_HOME=" + cloud.toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    QByteArray program(ZENTACT_MIRROR_PEER);
    char* argv[] = {program.data(), nullptr};

    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    started_ = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv, envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    output_ = out[0];
  }
  ~MirrorPeer() {
    if (input_ >= 0) ::close(input_);
    if (output_ >= 0) ::close(output_);
    if (started_ && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool started() const { return started_; }

  void send(const QByteArray& line) {
    const QByteArray data = line + '\n';
    ASSERT_EQ(::write(input_, data.constData(), static_cast<size_t>(data.size())), data.size());
  }
  // Reads lines until one starts with `prefix`; returns it, or an empty text after
  // the bound (every line read is kept for the failure message).
  QByteArray waitForLine(const QByteArray& prefix,
                         std::chrono::seconds bound = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
      qsizetype end;
      while ((end = buffer_.indexOf('\n')) >= 0) {
        const QByteArray line = buffer_.left(end);
        buffer_.remove(0, end + 1);
        seen_.append(line + '\n');
        if (line.startsWith(prefix)) return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
      if (left <= 0) return {};
      pollfd fd{output_, POLLIN, 0};
      if (::poll(&fd, 1, static_cast<int>(left)) <= 0) return {};
      char chunk[512];
      const ssize_t n = ::read(output_, chunk, sizeof chunk);
      if (n <= 0) return {};
      buffer_.append(chunk, n);
    }
  }
  const QByteArray& seen() const { return seen_; }

  // Ends the peer through its input and returns its exit code (-1: did not end in time).
  int quit() {
    send("quit");
    for (int i = 0; i < 1000; ++i) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      ::usleep(10000);
    }
    return -1;
  }

private:
  pid_t pid_ = 0;
  bool started_ = false;
  bool reaped_ = false;
  int input_ = -1;
  int output_ = -1;
  QByteArray buffer_;
  QByteArray seen_;
};

TEST(UbiquitousMirroringProcesses, WriteOnOneMachineArrivesOnTheOtherWithStamps) {
  const QString cloud = basis::testing::makeTempDir(QStringLiteral("cloud"));
  MirrorPeer first(basis::testing::makeTempDir(QStringLiteral("first")), cloud);
  MirrorPeer second(basis::testing::makeTempDir(QStringLiteral("second")), cloud);
  ASSERT_TRUE(first.started() && second.started());
  ASSERT_EQ(first.waitForLine("ready"), "ready") << first.seen().constData();
  ASSERT_EQ(second.waitForLine("ready"), "ready") << second.seen().constData();

  first.send("set hello");
  EXPECT_EQ(second.waitForLine("changed hello"),
            "changed hello main=1 udcDate=1 udcDate.mirroredText=1")
      << second.seen().constData();

  second.send("set world");
  EXPECT_EQ(first.waitForLine("changed world"),
            "changed world main=1 udcDate=1 udcDate.mirroredText=1")
      << first.seen().constData();

  EXPECT_EQ(first.quit(), 0);
  EXPECT_EQ(second.quit(), 0);
}

} // namespace
