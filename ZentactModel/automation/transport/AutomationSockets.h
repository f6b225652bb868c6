#pragma once
// Where an automation client looks for the application's Unix-domain socket, and the
// framing of its messages: payload bytes followed by one line feed, one frame each way
// per exchange.
//
// Threads: stateless; the frame operations block the calling thread in read, write and
// poll without a timeout of their own, and never close or connect the caller's socket.

#include "basis/core/Error.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace zentact::automation {

class AutomationSocketPaths {
public:
  // Bytes of a Unix-domain socket address's path field, the terminating zero included.
  static constexpr int kMaximumSocketPathLength = 104;

  explicit AutomationSocketPaths(QStringList relativePaths)
      : relativePaths_(std::move(relativePaths)) {}
  const QStringList& relativePaths() const { return relativePaths_; }

  // One file URL per relative path under `directory`, in order.
  QList<QUrl> candidateSocketURLs(const QUrl& directory) const;
  // The candidates whose paths fit a socket address.
  QList<QUrl> socketURLs(const QUrl& directory) const;
  static bool pathFitsUnixSocketLimit(const QUrl& url);

  friend bool operator==(const AutomationSocketPaths&, const AutomationSocketPaths&) = default;

private:
  QStringList relativePaths_;
};

class SocketMessageIOError : public basis::Exception {
public:
  enum class Kind { SystemCallFailed, IncompleteFrame, EmptyFrame, EmptyStream, FrameTooLarge };
  explicit SocketMessageIOError(Kind kind);
  // A failed system call: `function` names it, `errorNumber` is errno right after it.
  SocketMessageIOError(QString function, int errorNumber);

  Kind kind() const { return kind_; }
  const QString& function() const { return function_; }
  const QString& description() const { return description_; }
  int errorNumber() const { return errorNumber_; }

private:
  Kind kind_;
  QString function_;
  QString description_;
  int errorNumber_ = 0;
};

namespace SocketMessageIO {

inline constexpr char kFrameDelimiter = '\n';

// Sends the payload and the delimiter. A peer that has gone fails with "write" and
// EPIPE instead of raising the broken-pipe signal.
void writeFrame(const QByteArray& payload, int socket);
// Reads one frame's payload; what follows its delimiter in the same read is dropped.
QByteArray readFrame(int socket, std::optional<qint64> maximumBytes = std::nullopt);

} // namespace SocketMessageIO

} // namespace zentact::automation
