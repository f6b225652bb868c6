#pragma once
// LogHub: takes log records from any thread and writes them to its sinks on one
// writer thread of its own.
//
// Contract:
// - submit() may be called from any thread; it stamps the record with the current
//   time, queues it and returns without waiting for any sink.
// - Records reach every sink in submission order (per submitting thread, and in the
//   order the queue received them across threads).
// - flush() returns once every record submitted before the call has been written and
//   every sink has been flushed. It must not be called from a sink.
// - addSink()/removeSink() may be called from any thread; a removed sink receives no
//   record submitted after removeSink() returns.
// - The hub owns its queue and a writer thread of its own rather than a dispatch
//   queue: logging must keep working at start-up and exit, when the shared pool of
//   the dispatch queues may not exist yet or any more. Sinks are shared with the caller.
//   Destroying a hub writes out what is queued, then stops the writer thread.

#include "VantoCore/Logging/LogSink.h"

#include <memory>

namespace zentact {

class LogHub {
public:
  LogHub();
  ~LogHub();
  LogHub(const LogHub&) = delete;
  LogHub& operator=(const LogHub&) = delete;

  // The process's hub, which the leveled logging functions write to. Made on first
  // use and never destroyed; what it still holds at exit is flushed then.
  static LogHub& shared();

  void addSink(std::shared_ptr<LogSink> sink);
  void removeSink(const std::shared_ptr<LogSink>& sink);

  void submit(LogRecord record);
  void flush();

private:
  struct State;
  std::unique_ptr<State> state_;
};

} // namespace zentact
