#pragma once
// Unstructured tasks: detach() starts a Task on an executor and returns a handle.
//
// The handle cancels the task (a stop request on the task's token), tells whether it
// has finished, and gives its result: co_await handle.value() from another task, or
// handle.wait() to block a thread that is not the main thread (bridging into
// synchronous code and tests). A detached task runs to its end whether or not a
// handle is kept; its result or exception is kept until the last handle goes.
//
// Thread-safety: handles may be copied and used from any thread.

#include "basis/dispatch/DispatchInternal.h"
#include "basis/tasks/Task.h"

#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <variant>
#include <vector>

namespace basis {

namespace detail {

// Aborts unless the caller may block on a task (never the main thread: its tasks
// may need the main queue to finish).
void checkMayBlockOnTask();

template <class T>
struct TaskState {
  using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

  std::stop_source stopSource;
  DispatchQueue executor;
  std::mutex mutex;
  std::condition_variable finishedChanged;
  bool finished = false;
  std::optional<Stored> value;
  std::exception_ptr error;
  std::vector<std::pair<std::coroutine_handle<>, DispatchQueue>> awaiting;
  std::vector<ParkedWait*> blocked;

  explicit TaskState(DispatchQueue queue) : executor(std::move(queue)) {}

  void finish(std::optional<Stored> result, std::exception_ptr failure) {
    decltype(awaiting) resume;
    {
      std::lock_guard lock(mutex);
      value = std::move(result);
      error = failure;
      finished = true;
      resume.swap(awaiting);
      for (auto* waiter : blocked) waiter->release();
      blocked.clear();
    }
    finishedChanged.notify_all();
    for (auto& [h, queue] : resume) queue.async([h = h] { h.resume(); });
  }

  T result() {
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>) return *value;
  }
};

// The coroutine at the root of a detached task: starts on its executor, frees itself
// when the task ends.
struct DetachedRoot {
  struct promise_type : PromiseBase {
    DetachedRoot get_return_object() {
      return {std::coroutine_handle<promise_type>::from_promise(*this)};
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() noexcept { std::terminate(); } // runDetached catches all
  };
  std::coroutine_handle<promise_type> handle;
};

template <class T>
DetachedRoot runDetached(Task<T> task, std::shared_ptr<TaskState<T>> state) {
  using Stored = typename TaskState<T>::Stored;
  std::optional<Stored> result;
  std::exception_ptr failure;
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
      result.emplace();
    } else {
      result.emplace(co_await std::move(task));
    }
  } catch (...) {
    failure = std::current_exception();
  }
  state->finish(std::move(result), failure);
}

} // namespace detail

template <class T = void>
class TaskHandle {
public:
  // Asks the task to stop; it ends as soon as it next checks (or at once if asleep).
  void cancel() const { state_->stopSource.request_stop(); }
  bool isCancelled() const { return state_->stopSource.stop_requested(); }
  bool isFinished() const {
    std::lock_guard lock(state_->mutex);
    return state_->finished;
  }

  // co_await handle.value(): the task's result (or its exception), once it has ended.
  struct ValueAwaiter {
    std::shared_ptr<detail::TaskState<T>> state;
    bool await_ready() {
      std::lock_guard lock(state->mutex);
      return state->finished;
    }
    template <detail::TaskPromise P>
    bool await_suspend(std::coroutine_handle<P> h) {
      std::lock_guard lock(state->mutex);
      if (state->finished) return false;
      state->awaiting.emplace_back(h, h.promise().context.executor);
      return true;
    }
    T await_resume() { return state->result(); }
  };
  ValueAwaiter value() const { return ValueAwaiter{state_}; }

  // Blocks the calling thread until the task has ended and returns its result (or
  // rethrows). Aborts on the main thread. A synchronous wait on the task's executor.
  T wait() const {
    detail::checkMayBlockOnTask();
    if (state_->executor != DispatchQueue::global())
      detail::recordWait({state_->executor.waitNode()}, "task wait");
    {
      std::unique_lock lock(state_->mutex);
      if (!state_->finished) {
        detail::ParkedWait waiter;
        state_->blocked.push_back(&waiter);
        waiter.park(lock, state_->finishedChanged);
      }
    }
    return state_->result();
  }

  // Made by detach().
  explicit TaskHandle(std::shared_ptr<detail::TaskState<T>> state) : state_(std::move(state)) {}

private:
  std::shared_ptr<detail::TaskState<T>> state_;
};

// Starts task on executor (the global queue unless given) as an unstructured task.
template <class T>
TaskHandle<T> detach(Task<T> task, DispatchQueue executor = DispatchQueue::global()) {
  auto state = std::make_shared<detail::TaskState<T>>(executor);
  auto root = detail::runDetached(std::move(task), state);
  root.handle.promise().context = detail::TaskContext{state->stopSource.get_token(), executor};
  executor.async([h = root.handle] { h.resume(); });
  return TaskHandle<T>(std::move(state));
}

// Runs task on executor and blocks the calling thread (not the main thread) for its
// result.
template <class T>
T blockOn(Task<T> task, DispatchQueue executor = DispatchQueue::global()) {
  detail::checkMayBlockOnTask();
  return detach(std::move(task), std::move(executor)).wait();
}

} // namespace basis
