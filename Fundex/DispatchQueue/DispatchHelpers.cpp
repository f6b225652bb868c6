#include "Fundex/DispatchQueue/DispatchHelpers.h"

#include "basis/time/Clock.h"

#include <QStringList>
#include <QtGlobal>

#include <execinfo.h>
#include <atomic>
#include <cstdlib>
#include <memory>

namespace zentact {

std::function<void()> debounce(const basis::DispatchQueue& queue, double delay,
                               std::function<void()> action) {
  struct Limiter {
    // Monotonic seconds of the last run. Atomic only so that a misplaced call from
    // another thread reads a whole value; the ordering comes from the serial queue.
    std::atomic<double> lastRun;
    std::function<void()> action;
  };
  auto limiter = std::make_shared<Limiter>();
  limiter->lastRun = basis::Clock::current().monotonicNow();
  limiter->action = std::move(action);
  return [queue, delay, limiter] {
    const double deadline = limiter->lastRun.load() + delay;
    queue.asyncAfter(deadline - basis::Clock::current().monotonicNow(), [delay, limiter] {
      const double now = basis::Clock::current().monotonicNow();
      if (now >= limiter->lastRun.load() + delay) {
        limiter->lastRun = now;
        limiter->action();
      }
    });
  };
}

QString getCallStack() {
  void* frames[128];
  const int count = backtrace(frames, 128);
  std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames, count),
                                                       &std::free);
  QStringList quoted;
  for (int i = 0; i < count; ++i)
    quoted.append(u'"' + QString::fromLocal8Bit(symbols ? symbols.get()[i] : "?") + u'"');
  return u'[' + quoted.join(QStringLiteral(", ")) + u']';
}

void assertMainThread([[maybe_unused]] const char* file, [[maybe_unused]] unsigned line) {
#ifndef QT_NO_DEBUG
  if (!basis::DispatchQueue::isMainThread())
    qFatal("%s:%u: must run on the main thread", file, line);
#endif
}

void assertIsNotMainThread([[maybe_unused]] const char* file, [[maybe_unused]] unsigned line) {
#ifndef QT_NO_DEBUG
  if (basis::DispatchQueue::isMainThread())
    qFatal("%s:%u: must not run on the main thread", file, line);
#endif
}

} // namespace zentact
