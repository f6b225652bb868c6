#include "AutomationSockets.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zentact::automation {

namespace {

QString kindText(SocketMessageIOError::Kind kind) {
  switch (kind) {
    case SocketMessageIOError::Kind::SystemCallFailed:
      return QStringLiteral("A system call failed");
    case SocketMessageIOError::Kind::IncompleteFrame:
      return QStringLiteral("Incomplete frame");
    case SocketMessageIOError::Kind::EmptyFrame:
      return QStringLiteral("Empty frame");
    case SocketMessageIOError::Kind::EmptyStream:
      return QStringLiteral("Empty stream");
    case SocketMessageIOError::Kind::FrameTooLarge:
      return QStringLiteral("Frame too large");
  }
  return {};
}

// Waits until the socket is ready for `events`; retries on EINTR and spurious wakes.
void waitFor(int socket, short events) {
  for (;;) {
    pollfd entry{socket, events, 0};
    const int result = ::poll(&entry, 1, -1);
    if (result > 0) return;
    if (result < 0 && errno != EINTR) throw SocketMessageIOError(QStringLiteral("poll"), errno);
  }
}

} // namespace

SocketMessageIOError::SocketMessageIOError(Kind kind) : Exception(kindText(kind)), kind_(kind) {}

SocketMessageIOError::SocketMessageIOError(QString function, int errorNumber)
    : Exception(function + QStringLiteral(": ") +
                QString::fromLocal8Bit(std::strerror(errorNumber))),
      kind_(Kind::SystemCallFailed),
      function_(std::move(function)),
      description_(QString::fromLocal8Bit(std::strerror(errorNumber))),
      errorNumber_(errorNumber) {}

QList<QUrl> AutomationSocketPaths::candidateSocketURLs(const QUrl& directory) const {
  QString base = directory.toLocalFile();
  if (!base.endsWith(u'/')) base += u'/';
  QList<QUrl> urls;
  for (const auto& relative : relativePaths_) urls << QUrl::fromLocalFile(base + relative);
  return urls;
}

QList<QUrl> AutomationSocketPaths::socketURLs(const QUrl& directory) const {
  QList<QUrl> urls = candidateSocketURLs(directory);
  urls.removeIf([](const QUrl& url) { return !pathFitsUnixSocketLimit(url); });
  return urls;
}

bool AutomationSocketPaths::pathFitsUnixSocketLimit(const QUrl& url) {
  return url.toLocalFile().toUtf8().size() < kMaximumSocketPathLength;
}

namespace SocketMessageIO {

void writeFrame(const QByteArray& payload, int socket) {
  const QByteArray frame = payload + kFrameDelimiter;
  qsizetype offset = 0;
  while (offset < frame.size()) {
    // MSG_NOSIGNAL: a gone peer gives EPIPE rather than killing the process.
    const ssize_t written = ::send(socket, frame.constData() + offset,
                                   static_cast<size_t>(frame.size() - offset), MSG_NOSIGNAL);
    if (written > 0) {
      offset += written;
    } else if (written == 0) {
      throw SocketMessageIOError(QStringLiteral("write"), errno);
    } else if (errno == EINTR) {
      continue;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      waitFor(socket, POLLOUT);
    } else {
      throw SocketMessageIOError(QStringLiteral("write"), errno);
    }
  }
}

QByteArray readFrame(int socket, std::optional<qint64> maximumBytes) {
  QByteArray payload;
  char buffer[8192];
  for (;;) {
    const ssize_t count = ::read(socket, buffer, sizeof buffer);
    if (count > 0) {
      const void* delimiter = std::memchr(buffer, kFrameDelimiter, static_cast<size_t>(count));
      const qsizetype k = delimiter ? static_cast<const char*>(delimiter) - buffer : count;
      if (maximumBytes && payload.size() + k > *maximumBytes)
        throw SocketMessageIOError(SocketMessageIOError::Kind::FrameTooLarge);
      payload.append(buffer, k);
      if (delimiter) break;
    } else if (count == 0) {
      throw SocketMessageIOError(payload.isEmpty() ? SocketMessageIOError::Kind::EmptyStream
                                                   : SocketMessageIOError::Kind::IncompleteFrame);
    } else if (errno == EINTR) {
      continue;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      waitFor(socket, POLLIN);
    } else {
      throw SocketMessageIOError(QStringLiteral("read"), errno);
    }
  }
  if (payload.isEmpty()) throw SocketMessageIOError(SocketMessageIOError::Kind::EmptyFrame);
  return payload;
}

} // namespace SocketMessageIO

} // namespace zentact::automation
