#include "ZentactModel/automation/transport/AutomationSockets.h"

#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <thread>

using namespace zentact::automation;
using Kind = SocketMessageIOError::Kind;

namespace {

// A connected pair of Unix-domain stream sockets, closed at the end.
struct SocketPair {
  SocketPair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0); }
  ~SocketPair() {
    for (int fd : fds)
      if (fd >= 0) ::close(fd);
  }
  void closeWriter() {
    ::close(fds[0]);
    fds[0] = -1;
  }
  void send(const QByteArray& bytes) {
    ASSERT_EQ(::write(fds[0], bytes.constData(), bytes.size()), bytes.size());
  }
  int fds[2] = {-1, -1};
};

std::optional<Kind> readFailure(const QByteArray& sent, bool close,
                                std::optional<qint64> limit = {}) {
  SocketPair pair;
  pair.send(sent);
  if (close) pair.closeWriter();
  try {
    SocketMessageIO::readFrame(pair.fds[1], limit);
  } catch (const SocketMessageIOError& e) {
    return e.kind();
  }
  return std::nullopt;
}

} // namespace

TEST(AutomationSocketPaths, KeepsOnlyPathsThatFit) {
  const QString dir = QStringLiteral("/tmp/");
  const auto name = [&](int bytes) { return QString(bytes - dir.size(), u'a'); };
  // "é" is two UTF-8 bytes: 102 characters, 104 bytes.
  const QString accented = QString(100 - dir.size(), u'b') + QStringLiteral("éé");
  const AutomationSocketPaths paths({name(103), name(104), accented, QStringLiteral("x/y.sock")});
  const QUrl directory = QUrl::fromLocalFile(dir);
  ASSERT_EQ(paths.candidateSocketURLs(directory).size(), 4);
  EXPECT_EQ(paths.candidateSocketURLs(directory).at(3).toLocalFile(),
            QStringLiteral("/tmp/x/y.sock"));
  const auto kept = paths.socketURLs(directory);
  ASSERT_EQ(kept.size(), 2);
  EXPECT_EQ(kept[0].toLocalFile(), dir + name(103));
  EXPECT_EQ(kept[1].toLocalFile(), QStringLiteral("/tmp/x/y.sock"));
  EXPECT_TRUE(AutomationSocketPaths({}).socketURLs(directory).isEmpty());
}

TEST(SocketMessageIO, ReadsOneFrame) {
  SocketPair pair;
  pair.send("abc\ndef\n"); // two frames in one read: the second is dropped
  EXPECT_EQ(SocketMessageIO::readFrame(pair.fds[1]), QByteArray("abc"));
  SocketPair limited;
  limited.send("abc\n");
  EXPECT_EQ(SocketMessageIO::readFrame(limited.fds[1], 3), QByteArray("abc"));
}

TEST(SocketMessageIO, ReadFailures) {
  EXPECT_EQ(readFailure("\n", false), Kind::EmptyFrame);
  EXPECT_EQ(readFailure("", true), Kind::EmptyStream);
  EXPECT_EQ(readFailure("abc", true), Kind::IncompleteFrame);
  EXPECT_EQ(readFailure("abcd\n", false, 3), Kind::FrameTooLarge);
  EXPECT_EQ(readFailure("abcd", false, 3), Kind::FrameTooLarge); // no need to wait for the end
}

TEST(SocketMessageIO, WritesFramesAndReportsAGonePeer) {
  SocketPair pair;
  SocketMessageIO::writeFrame("", pair.fds[0]);
  char byte = 0;
  ASSERT_EQ(::read(pair.fds[1], &byte, 1), 1);
  EXPECT_EQ(byte, '\n');
  const QByteArray big(100000, 'x'); // larger than the socket buffer: partial writes
  SocketPair large;
  std::optional<QByteArray> received;
  std::thread reader([&] { received = SocketMessageIO::readFrame(large.fds[1]); });
  SocketMessageIO::writeFrame(big, large.fds[0]);
  reader.join();
  EXPECT_EQ(received, big);

  ::close(pair.fds[1]);
  pair.fds[1] = -1;
  try {
    SocketMessageIO::writeFrame("hello", pair.fds[0]);
    FAIL() << "writing to a gone peer succeeded";
  } catch (const SocketMessageIOError& e) {
    EXPECT_EQ(e.kind(), Kind::SystemCallFailed);
    EXPECT_EQ(e.function(), QStringLiteral("write"));
    EXPECT_EQ(e.errorNumber(), EPIPE);
  }
}
