#include "VantoCore/Logging/LogSink.h"

#include <QDateTime>

#include <cstdio>

namespace zentact {

void MemoryLogSink::write(const LogRecord& record) {
  std::lock_guard lock(mutex_);
  records_.append(record);
}

void MemoryLogSink::flush() {
  std::lock_guard lock(mutex_);
  ++flushes_;
}

QList<LogRecord> MemoryLogSink::records() const {
  std::lock_guard lock(mutex_);
  return records_;
}

QList<QString> MemoryLogSink::texts() const {
  std::lock_guard lock(mutex_);
  QList<QString> texts;
  texts.reserve(records_.size());
  for (const LogRecord& record : records_) texts.append(record.text);
  return texts;
}

int MemoryLogSink::flushCount() const {
  std::lock_guard lock(mutex_);
  return flushes_;
}

void MemoryLogSink::clear() {
  std::lock_guard lock(mutex_);
  records_.clear();
  flushes_ = 0;
}

namespace {
char flagLetter(LogFlag flag) {
  switch (flag) {
    case LogFlag::error:
      return 'E';
    case LogFlag::warning:
      return 'W';
    case LogFlag::info:
      return 'I';
    case LogFlag::debug:
      return 'D';
    case LogFlag::verbose:
      return 'V';
  }
  return '?';
}
} // namespace

void StderrLogSink::write(const LogRecord& record) {
  const QDateTime time =
      QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(record.time.unixTime() * 1000.0), Qt::UTC);
  const QByteArray line = time.toString(Qt::ISODateWithMs).toUtf8() + " -" +
                          flagLetter(record.flag) + "- " + record.text.toUtf8() + '\n';
  std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
}

void StderrLogSink::flush() {
  std::fflush(stderr);
}

} // namespace zentact
