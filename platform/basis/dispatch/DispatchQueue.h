#pragma once
// basis::DispatchQueue: labelled serial and concurrent queues on a shared thread
// pool, the main queue, and the global queue.
//
// Ordering: blocks given to one serial queue run one at a time, in the order they
// were given (a block given by asyncAfter joins the order when its deadline passes).
// Everything a block wrote is visible to the blocks that run after it on the same
// queue. A concurrent queue starts its blocks in the order given and runs them side
// by side, except barrier blocks, which wait for the blocks before them and run
// alone (a read given after a barrier write sees the write). A queue may target another serial queue (or the main queue): its blocks
// then also run one at a time with the target's own blocks, and queue-specific
// values are looked up along that target chain.
//
// Deadlines: asyncAfter goes through the one timer service, driven by basis::Clock.
// With the system clock it waits on real monotonic deadlines; with a TestClock,
// TestClock::advance (or TestLoop::advance) queues every due block on its own queue,
// in deadline order, for every queue.
//
// Main queue: runs on the main thread through the installed MainLoop (QtMainLoop in
// the application, TestLoop in tests). Blocks given to it before a loop is installed
// wait for one.
//
// Waiting: sync() blocks the caller. Syncing onto a queue that the calling code is
// already running on (or that leads through its target chain to one) can never
// finish and aborts with a message. Debug builds and tests also record every wait
// as an edge and abort on the first wait that would close a cycle (the main thread
// may wait on a state queue only while that queue never waits on main).
//
// A DispatchQueue is a handle: copies name the same queue, which lives while any
// handle or queued block refers to it. Blocks must not throw, except in sync(),
// which passes the exception on to its caller. All members: any thread.

#include "basis/dispatch/DispatchWorkItem.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace basis {

namespace detail {
struct QueueImpl;
std::uint64_t newSpecificKeyId();
} // namespace detail

// A key for values stored on queues. Each key object is distinct; values of one key
// are not seen through another key of the same type.
template <class T>
class DispatchSpecificKey {
public:
  DispatchSpecificKey() : id_(detail::newSpecificKeyId()) {}
  DispatchSpecificKey(const DispatchSpecificKey&) = delete;
  DispatchSpecificKey& operator=(const DispatchSpecificKey&) = delete;
  std::uint64_t id() const { return id_; }

private:
  std::uint64_t id_;
};

class DispatchQueue {
public:
  // A new serial queue; with a target, its blocks run within the target's order.
  explicit DispatchQueue(const QString& label);
  DispatchQueue(const QString& label, const DispatchQueue& target);

  // A new concurrent queue: its blocks start in order and may run at the same time,
  // except barrier blocks, which run alone (reads in parallel, writes exclusive).
  static DispatchQueue concurrent(const QString& label);

  static DispatchQueue main();
  // The pool's own concurrent queue: blocks may run at the same time on several
  // threads; barriers mean nothing on it.
  static DispatchQueue global();

  const QString& label() const;
  bool isSerial() const;

  void async(std::function<void()> block) const;
  void async(const WorkItemPtr& item) const;
  // Runs the block at now + seconds on the installed clock's monotonic time; zero,
  // negative or NaN delays mean as soon as the queue allows, an infinite one never.
  void asyncAfter(double seconds, std::function<void()> block) const;
  void asyncAfter(double seconds, const WorkItemPtr& item) const;

  // Runs f on this queue and returns its result (or rethrows its exception) once it
  // has run. Aborts when called from code already running on this queue.
  template <class F>
  std::invoke_result_t<F&> sync(F&& f) const {
    return syncWith(std::forward<F>(f), false);
  }
  // Barrier blocks: on a concurrent queue the block runs alone, after the blocks given
  // before it and before those given after it. On a serial queue they are plain blocks.
  void asyncBarrier(std::function<void()> block) const;
  template <class F>
  std::invoke_result_t<F&> syncBarrier(F&& f) const {
    return syncWith(std::forward<F>(f), true);
  }

  // Stores (or, with nullopt, removes) a value on this queue under key.
  template <class T>
  void setSpecific(const DispatchSpecificKey<T>& key,
                   std::type_identity_t<std::optional<T>> value) const {
    setSpecificRaw(key.id(), value ? std::make_shared<T>(std::move(*value)) : nullptr);
  }
  // The value under key on this queue or the first queue of its target chain that has one.
  template <class T>
  std::optional<T> specific(const DispatchSpecificKey<T>& key) const {
    auto value = specificRaw(key.id());
    return value ? std::optional<T>(*static_cast<const T*>(value.get())) : std::nullopt;
  }
  // The value under key seen from the code that is running now (its queue and that
  // queue's target chain); nullopt outside any queue.
  template <class T>
  static std::optional<T> getSpecific(const DispatchSpecificKey<T>& key) {
    auto value = currentSpecificRaw(key.id());
    return value ? std::optional<T>(*static_cast<const T*>(value.get())) : std::nullopt;
  }

  // True when the calling code runs on this queue or on a queue whose target chain
  // leads to it.
  bool isCurrent() const;
  // The queue the calling code runs on (the innermost one), if any.
  static std::optional<DispatchQueue> current();
  // True on the main queue or a queue that targets it.
  static bool isMainQueue();
  // True on the main loop's thread (the process's first thread when none is installed).
  static bool isMainThread();

  // Calls body(i) for i in [0, iterations) on the pool and the calling thread, and
  // returns when all have run.
  static void concurrentPerform(std::size_t iterations,
                                const std::function<void(std::size_t)>& body);

  bool operator==(const DispatchQueue& other) const { return impl_ == other.impl_; }
  bool operator!=(const DispatchQueue& other) const { return impl_ != other.impl_; }

  // The node of this queue in the wait record (used by waits built on queues).
  std::uint64_t waitNode() const;

  // A handle to a queue the runtime already has (current(), main(), global()).
  explicit DispatchQueue(std::shared_ptr<detail::QueueImpl> impl);

private:
  template <class F>
  std::invoke_result_t<F&> syncWith(F&& f, bool barrier) const {
    using R = std::invoke_result_t<F&>;
    std::exception_ptr error;
    if constexpr (std::is_void_v<R>) {
      syncRaw(
          [&] {
            try {
              f();
            } catch (...) {
              error = std::current_exception();
            }
          },
          barrier);
      if (error) std::rethrow_exception(error);
    } else {
      std::optional<R> result;
      syncRaw(
          [&] {
            try {
              result.emplace(f());
            } catch (...) {
              error = std::current_exception();
            }
          },
          barrier);
      if (error) std::rethrow_exception(error);
      return std::move(*result);
    }
  }
  void syncRaw(const std::function<void()>& block, bool barrier) const;
  void setSpecificRaw(std::uint64_t key, std::shared_ptr<void> value) const;
  std::shared_ptr<void> specificRaw(std::uint64_t key) const;
  static std::shared_ptr<void> currentSpecificRaw(std::uint64_t key);

  std::shared_ptr<detail::QueueImpl> impl_;
};

// Blocks the calling thread for `seconds` on the installed clock, like a sleep: a timer
// of the global queue ends the wait, so under a TestClock it ends when the clock is
// advanced past it, without real waiting (never on the thread that advances it).
void sleepBlocking(double seconds);

} // namespace basis
