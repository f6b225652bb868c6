#pragma once
// os::SystemSleepWatch: tells when the computer is about to sleep and when it woke up, from
// logind's PrepareForSleep signal on the system bus (read through `gdbus monitor`, started
// as an argument vector, never through a shell).
//
// Threads: start() and stop() on the owner's thread; the handler runs on the watch's own
// thread (true: going to sleep, false: awake again), so it should only hand the news on.
// stop() ends the monitor and returns once the watch thread has ended; the destructor
// stops.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace os {

class SystemSleepWatch {
public:
  using Handler = std::function<void(bool willSleep)>;

  // The monitor program and its arguments (the default watches logind).
  explicit SystemSleepWatch(QStringList command = defaultCommand());
  ~SystemSleepWatch();
  SystemSleepWatch(const SystemSleepWatch&) = delete;
  SystemSleepWatch& operator=(const SystemSleepWatch&) = delete;

  static QStringList defaultCommand();
  // The sleep flag of one monitor line, when it is a PrepareForSleep signal.
  static std::optional<bool> prepareForSleepFlag(const QString& line);

  // False when a watch runs already.
  [[nodiscard]] bool start(Handler handler);
  void stop();
  // Waits until the monitor ended on its own (a test's scripted monitor).
  void waitUntilFinished();

private:
  struct Watch;
  QStringList command_;
  std::unique_ptr<Watch> watch_;
};

} // namespace os
