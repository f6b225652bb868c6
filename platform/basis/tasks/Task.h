#pragma once
// basis::Task<T>: the system's asynchronous functions, as C++20 coroutines.
//
// A function returning Task<T> is lazy: nothing runs until the task is awaited
// (co_await) by another task or started with detach() (TaskHandle.h). It ends with
// co_return value (or co_return; for Task<void>), or with an exception, which the
// awaiting code receives.
//
// Every running task carries a context: its executor (the queue its code runs on)
// and a std::stop_token (cooperative cancellation). An awaited task inherits both
// from its awaiter. The runtime's awaitables resume a task on its own executor, so a
// task's code always runs on the queue it was started on, or the queue it moved to
// with co_await resumeOn(queue); when an awaited task that moved finishes, its
// awaiter is taken back to its own executor.
//
// Cancellation is cooperative: cancelling a task's handle requests stop on its
// token; sleepFor() then ends at once with CancellationError, and code checks with
// co_await checkCancellation() or co_await isCancelled() where it sees fit.
//
// Lambdas: a coroutine lambda's captures live in the lambda object, not in the task.
// Keep the lambda alive until the task has ended (a named variable), or pass what
// the task needs as parameters (those are copied into the task).
//
// Thread-safety: a Task object belongs to one owner and is used once; the runtime
// moves it between threads only through its executors.

#include "basis/core/Error.h"
#include "basis/dispatch/DispatchQueue.h"

#include <coroutine>
#include <exception>
#include <optional>
#include <stop_token>
#include <type_traits>
#include <utility>

namespace basis {

// The error a cancelled sleep (or any cancelled await of the runtime) ends with.
class CancellationError : public Exception {
public:
  CancellationError();
};

namespace detail {

struct TaskContext {
  std::stop_token stopToken;
  DispatchQueue executor = DispatchQueue::global();
};

// What every promise of the runtime carries; awaitables reach the running task's
// context through it.
struct PromiseBase {
  TaskContext context;
};

template <class P>
concept TaskPromise = std::derived_from<P, PromiseBase>;

struct TaskPromiseCommon : PromiseBase {
  std::coroutine_handle<> continuation;
  std::optional<DispatchQueue> continuationExecutor;
  std::exception_ptr error;

  std::suspend_always initial_suspend() noexcept { return {}; }
  void unhandled_exception() noexcept { error = std::current_exception(); }

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> done) noexcept {
      auto& promise = done.promise();
      auto next = promise.continuation;
      if (!next) return std::noop_coroutine();
      // Back on the awaiter's own executor: directly when the task ended there.
      if (promise.continuationExecutor &&
          *promise.continuationExecutor != promise.context.executor) {
        promise.continuationExecutor->async([next] { next.resume(); });
        return std::noop_coroutine();
      }
      return next;
    }
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
};

} // namespace detail

template <class T>
class Task;

namespace detail {
// Task<T>'s promise: what co_return stores.
template <class T>
struct TaskPromiseOf : TaskPromiseCommon {
  std::optional<T> value;
  Task<T> get_return_object();
  template <class U>
  void return_value(U&& v) {
    value.emplace(std::forward<U>(v));
  }
};
template <>
struct TaskPromiseOf<void> : TaskPromiseCommon {
  Task<void> get_return_object();
  void return_void() {}
};
} // namespace detail

template <class T = void>
class [[nodiscard]] Task {
public:
  using promise_type = detail::TaskPromiseOf<T>;

  Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  ~Task() {
    if (handle_) handle_.destroy();
  }

  struct Awaiter {
    std::coroutine_handle<promise_type> child;
    bool await_ready() noexcept { return false; }
    template <detail::TaskPromise P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
      auto& promise = child.promise();
      promise.context = parent.promise().context;
      promise.continuationExecutor = parent.promise().context.executor;
      promise.continuation = parent;
      return child;
    }
    T await_resume() {
      auto& promise = child.promise();
      if (promise.error) std::rethrow_exception(promise.error);
      if constexpr (!std::is_void_v<T>) return std::move(*promise.value);
    }
  };
  // A task is awaited once; awaiting starts it.
  Awaiter operator co_await() && noexcept { return Awaiter{handle_}; }
  Awaiter operator co_await() & noexcept { return Awaiter{handle_}; }

private:
  friend promise_type;
  explicit Task(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
  std::coroutine_handle<promise_type> handle_;
};

namespace detail {
template <class T>
Task<T> TaskPromiseOf<T>::get_return_object() {
  return Task<T>(std::coroutine_handle<TaskPromiseOf<T>>::from_promise(*this));
}
inline Task<void> TaskPromiseOf<void>::get_return_object() {
  return Task<void>(std::coroutine_handle<TaskPromiseOf<void>>::from_promise(*this));
}
} // namespace detail

namespace detail {
// Awaitables that only read the running task's context resume at once.
template <class Result, class Read>
struct ContextReader {
  Read read;
  std::optional<Result> result;
  bool await_ready() noexcept { return false; }
  template <TaskPromise P>
  bool await_suspend(std::coroutine_handle<P> h) {
    result.emplace(read(h.promise().context));
    return false;
  }
  Result await_resume() { return std::move(*result); }
};
} // namespace detail

// co_await currentStopToken(): the running task's stop token.
inline auto currentStopToken() {
  auto read = [](const detail::TaskContext& context) { return context.stopToken; };
  return detail::ContextReader<std::stop_token, decltype(read)>{read, std::nullopt};
}

// co_await isCancelled(): whether the running task has been asked to stop.
inline auto isCancelled() {
  auto read = [](const detail::TaskContext& context) { return context.stopToken.stop_requested(); };
  return detail::ContextReader<bool, decltype(read)>{read, std::nullopt};
}

// co_await checkCancellation(): throws CancellationError when the task was asked to stop.
struct CheckCancellation {
  bool cancelled = false;
  bool await_ready() noexcept { return false; }
  template <detail::TaskPromise P>
  bool await_suspend(std::coroutine_handle<P> h) noexcept {
    cancelled = h.promise().context.stopToken.stop_requested();
    return false;
  }
  void await_resume() const {
    if (cancelled) throw CancellationError();
  }
};
inline CheckCancellation checkCancellation() {
  return {};
}

// co_await resumeOn(queue): the rest of the task runs on queue (its new executor).
struct ResumeOn {
  DispatchQueue queue;
  bool await_ready() noexcept { return false; }
  template <detail::TaskPromise P>
  void await_suspend(std::coroutine_handle<P> h) {
    h.promise().context.executor = queue;
    queue.async([h] { h.resume(); });
  }
  void await_resume() noexcept {}
};
inline ResumeOn resumeOn(DispatchQueue queue) {
  return ResumeOn{std::move(queue)};
}

// co_await sleepFor(seconds): suspends the task for seconds on the installed clock
// (through the timer service, so a TestClock moves it). A cancelled task, or one
// cancelled while it sleeps, ends the sleep at once with CancellationError. Zero,
// negative and NaN mean no wait (only the cancellation check); infinity waits until
// cancelled.
class Sleep {
public:
  explicit Sleep(double seconds);
  Sleep(Sleep&&) noexcept;
  ~Sleep();

  bool await_ready() noexcept { return false; }
  template <detail::TaskPromise P>
  bool await_suspend(std::coroutine_handle<P> h) {
    return start(h, h.promise().context);
  }
  void await_resume();

  struct State;

private:
  bool start(std::coroutine_handle<> h, const detail::TaskContext& context);
  double seconds_;
  std::shared_ptr<State> state_;
};
inline Sleep sleepFor(double seconds) {
  return Sleep(seconds);
}

} // namespace basis
