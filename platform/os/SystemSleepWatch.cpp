#include "SystemSleepWatch.h"

#include <QProcess>

#include <sys/types.h>
#include <csignal>

#include <atomic>
#include <mutex>
#include <thread>

namespace os {

struct SystemSleepWatch::Watch {
  std::thread thread;
  std::atomic<bool> stopping{false};
  std::mutex mutex;
  QProcess* process = nullptr; // owned by the thread; guarded by mutex for stop()
};

SystemSleepWatch::SystemSleepWatch(QStringList command) : command_(std::move(command)) {}

SystemSleepWatch::~SystemSleepWatch() {
  stop();
}

QStringList SystemSleepWatch::defaultCommand() {
  return {QStringLiteral("/usr/bin/gdbus"),
          QStringLiteral("monitor"),
          QStringLiteral("--system"),
          QStringLiteral("--dest"),
          QStringLiteral("org.freedesktop.login1"),
          QStringLiteral("--object-path"),
          QStringLiteral("/org/freedesktop/login1")};
}

std::optional<bool> SystemSleepWatch::prepareForSleepFlag(const QString& line) {
  const QString signal = QStringLiteral("org.freedesktop.login1.Manager.PrepareForSleep (");
  const auto at = line.indexOf(signal);
  if (at < 0) return std::nullopt;
  const QString rest = line.mid(at + signal.size()).trimmed();
  if (rest.startsWith(QStringLiteral("true"))) return true;
  if (rest.startsWith(QStringLiteral("false"))) return false;
  return std::nullopt;
}

bool SystemSleepWatch::start(Handler handler) {
  if (watch_ || command_.isEmpty()) return false;
  watch_ = std::make_unique<Watch>();
  Watch* watch = watch_.get();
  const QStringList command = command_;
  watch->thread = std::thread([watch, command, handler = std::move(handler)] {
    // The process lives on this thread, which waits on it without an event loop.
    QProcess process;
    process.setProgram(command.first());
    process.setArguments(command.mid(1));
    process.setProcessChannelMode(QProcess::SeparateChannels);
    {
      std::lock_guard lock(watch->mutex);
      if (watch->stopping) return;
      process.start(QIODevice::ReadOnly);
      watch->process = &process;
    }
    if (process.waitForStarted()) {
      while (!watch->stopping) {
        if (!process.canReadLine() && !process.waitForReadyRead(-1) && !process.canReadLine())
          break;
        while (process.canReadLine()) {
          const QString line = QString::fromUtf8(process.readLine());
          if (const auto flag = prepareForSleepFlag(line)) handler(*flag);
        }
      }
    }
    std::lock_guard lock(watch->mutex);
    watch->process = nullptr;
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished();
    }
  });
  return true;
}

void SystemSleepWatch::stop() {
  if (!watch_) return;
  {
    std::lock_guard lock(watch_->mutex);
    watch_->stopping = true;
    // Ending the monitor wakes the thread's wait.
    if (watch_->process) ::kill(static_cast<pid_t>(watch_->process->processId()), SIGTERM);
  }
  watch_->thread.join();
  watch_.reset();
}

void SystemSleepWatch::waitUntilFinished() {
  if (!watch_) return;
  watch_->thread.join();
  watch_.reset();
}

} // namespace os
