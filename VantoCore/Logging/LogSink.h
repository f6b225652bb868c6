#pragma once
// Where the log hub writes its records.
//
// A sink is called only from the hub's writer thread, one record at a time and in
// submission order, so a sink needs no lock against the hub; sinks that are also read
// from elsewhere (MemoryLogSink) guard themselves. The log files of the application
// are one more sink; the two here serve tests and headless programs.

#include "VantoCore/Logging/LogRecord.h"

#include <QList>

#include <mutex>

namespace zentact {

class LogSink {
public:
  virtual ~LogSink() = default;
  // Writes one record as one line.
  virtual void write(const LogRecord& record) = 0;
  // Pushes out whatever the sink has buffered.
  virtual void flush() = 0;
};

// Keeps every record in memory. Any thread may read it.
class MemoryLogSink final : public LogSink {
public:
  void write(const LogRecord& record) override;
  void flush() override;

  QList<LogRecord> records() const;
  // The texts of the records, in order.
  QList<QString> texts() const;
  // How often the hub has flushed this sink.
  int flushCount() const;
  void clear();

private:
  mutable std::mutex mutex_;
  QList<LogRecord> records_;
  int flushes_ = 0;
};

// Writes "<UTC time> -<flag letter>- <text>" lines to standard error.
class StderrLogSink final : public LogSink {
public:
  void write(const LogRecord& record) override;
  void flush() override;
};

} // namespace zentact
